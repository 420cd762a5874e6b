#pragma once

#include <QByteArray>
#include <QString>

namespace WholeFile {

// Writes bytes as the file's new content, whole or not at all: into a temporary file that replaces the
// old one only once every byte is in, so a failed write (a full disk) leaves the old file as it was.
// With inPlaceFallback a folder that takes no new file is written in place instead. False on failure,
// with the reason in *reason when one is asked for.
bool write(const QString &path, const QByteArray &bytes, bool inPlaceFallback, QString *reason = nullptr);

enum class ReadStatus {
    Read,    // bytes holds the whole content
    Missing, // nothing is there (or a folder on the way is missing)
    Failed,  // something is there but cannot be read, or is no regular file; reason says why
};

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    QByteArray bytes; // the content, when read
    QString reason;   // why it was not read, otherwise
};

// Reads the whole content of a regular file, or of one that a symbolic link leads to. Anything else (a
// named pipe, a device, a folder) is refused with the reason "Not a regular file", without waiting on
// it: a pipe would hold the caller until some writer came, and a device such as /dev/zero never ends.
ReadResult read(const QString &path);

} // namespace WholeFile
