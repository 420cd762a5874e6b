#include "platform/WholeFile.h"

#include <QSaveFile>

namespace WholeFile {

bool write(const QString &path, const QByteArray &bytes, bool inPlaceFallback, QString *reason) {
    QSaveFile file(path);
    file.setDirectWriteFallback(inPlaceFallback);
    // Unbuffered, so a short write shows in write()'s count: commit() misses a failure of its own flush
    // and would put a cut file in place of the old one.
    qint64 written = -1;
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
        (written = file.write(bytes)) == bytes.size() && file.commit())
        return true;
    if (reason) {
        // A short write (a full disk) sets no error of its own.
        *reason = written >= 0 && written < bytes.size()
                      ? QStringLiteral("only %1 of %2 bytes were written").arg(written).arg(bytes.size())
                      : file.errorString();
    }
    return false; // the temporary file goes with the QSaveFile
}

} // namespace WholeFile
