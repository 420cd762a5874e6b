#pragma once

#include <QString>

// Settings files in the private-profile form: "[section]" headers and "key=value" lines, UTF-8.
// Section and key names match without regard to case; blanks around a value and one pair of quotes
// are stripped. A path that holds no regular file (a named pipe, a device) counts as a file that cannot
// be read.
namespace PrivateProfile {

struct ReadResult {
    QString text;    // what was copied, at most bufferSize - 1 units
    qsizetype count; // the number of units copied
};

// The value of the key, or the default when the key or the file is missing; cut to bufferSize - 1
// UTF-16 units as a fixed buffer would cut it. An empty value copies nothing.
ReadResult getString(const QString &section, const QString &key, const QString &defaultText, int bufferSize,
                     const QString &path);

// Replaces the key's line in place, or adds it at the end of its section, or adds the section at the
// end of the file; creates the file when it is missing. Every other line is written back byte for byte,
// whether or not it is UTF-8, and new lines end as the line before them does. The new text goes to a
// temporary file that then replaces the old one, so a failed write leaves the old file whole; only a folder
// that takes no new file is written in place. False when the file cannot be written, or exists but cannot be
// read (it is then left alone).
bool writeString(const QString &section, const QString &key, const QString &value, const QString &path);

} // namespace PrivateProfile
