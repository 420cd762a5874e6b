#pragma once

#include <QByteArray>
#include <QString>

namespace WholeFile {

// Writes bytes as the file's new content, whole or not at all: into a temporary file that replaces the
// old one only once every byte is in, so a failed write (a full disk) leaves the old file as it was.
// With inPlaceFallback a folder that takes no new file is written in place instead. False on failure,
// with the reason in *reason when one is asked for.
bool write(const QString &path, const QByteArray &bytes, bool inPlaceFallback, QString *reason = nullptr);

} // namespace WholeFile
