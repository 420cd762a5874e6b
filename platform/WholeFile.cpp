#include "platform/WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {
namespace {

QString errorText(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

} // namespace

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

ReadResult read(const QString &path) {
    ReadResult result;
    // Without O_NONBLOCK the open of a named pipe waits for a writer. The type is checked on the open
    // descriptor, so that what is read is what was checked; on a regular file the flag changes nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        result.status = error == ENOENT || error == ENOTDIR ? ReadStatus::Missing : ReadStatus::Failed;
        result.reason = errorText(error);
        return result;
    }
    struct stat info {};
    const bool stated = ::fstat(fd, &info) == 0;
    if (!stated || !S_ISREG(info.st_mode)) {
        result.reason = stated ? QStringLiteral("Not a regular file") : errorText(errno);
        ::close(fd);
        return result;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        result.reason = file.errorString();
        ::close(fd);
        return result;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.reason = file.errorString();
        return result;
    }
    result.status = ReadStatus::Read;
    result.bytes = std::move(bytes);
    return result;
}

} // namespace WholeFile
