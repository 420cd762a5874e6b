#include "platform/PrivateProfile.h"

#include "platform/WholeFile.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>

namespace PrivateProfile {
namespace {

// One line of the file: its bytes as they are, so that a line the program does not write goes back
// unchanged (even one that is no UTF-8), and its text, decoded only to match names and read values.
struct Line {
    QByteArray bytes; // with its line end
    QString text;     // without the line end, and on the first line without the byte-order mark
};

// The line end a line's bytes finish with: "\r\n", "\n", a last "\r" or none.
qsizetype endLength(const QByteArray &bytes) {
    if (bytes.endsWith("\r\n"))
        return 2;
    return bytes.endsWith('\n') || bytes.endsWith('\r') ? 1 : 0;
}

// The file's lines; none for a missing file. readable turns false for a file that exists but cannot be
// read whole, or is no regular file.
QList<Line> readLines(const QString &path, bool *readable = nullptr) {
    const WholeFile::ReadResult file = WholeFile::read(path);
    if (readable)
        *readable = file.status != WholeFile::ReadStatus::Failed;
    QList<Line> lines;
    // Lines are decoded one at a time, and a plain decoding would drop a byte-order mark that opens any
    // of them: only the file's own mark, on its first line, is no part of the text. Stateless, so a
    // character cut at a line's end reads as a replacement character instead of vanishing.
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    for (qsizetype start = 0; start < file.bytes.size();) {
        const qsizetype newline = file.bytes.indexOf('\n', start);
        const qsizetype end = newline < 0 ? file.bytes.size() : newline + 1;
        Line line{file.bytes.mid(start, end - start), QString()};
        line.text = decode(QByteArrayView(line.bytes).chopped(endLength(line.bytes)));
        if (start == 0 && line.text.startsWith(QChar(0xFEFF)))
            line.text.remove(0, 1);
        lines.append(std::move(line));
        start = end;
    }
    return lines;
}

// Adds lines after the given one (-1: at the start), ending as that one ends; a last line without a
// line end gets one first.
void insertLines(QList<Line> &lines, qsizetype after, const QStringList &texts) {
    QByteArray end("\n");
    if (after >= 0) {
        QByteArray &before = lines[after].bytes;
        if (before.endsWith("\r\n"))
            end = "\r\n";
        else if (!before.endsWith('\n'))
            before += '\n';
    }
    for (const QString &text : texts)
        lines.insert(++after, Line{text.toUtf8() + end, text});
}

// The section name of a header line, or none.
bool sectionOf(const QString &line, QString *name) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

bool keyOf(const QString &line, QString *key, QString *value) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || line.trimmed().startsWith(QLatin1Char(';')))
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

QString stripQuotes(const QString &value) {
    if (value.size() >= 2) {
        const QChar q = value.front();
        if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && value.back() == q)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The value as it is written: in quotes when the reading would otherwise strip its blanks or its own
// quotes, so that what is written reads back unchanged.
QString storedValue(const QString &value) {
    if (stripQuotes(value.trimmed()) == value)
        return value;
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

ReadResult getString(const QString &section, const QString &key, const QString &defaultText, int bufferSize,
                     const QString &path) {
    const qsizetype room = qMax(0, bufferSize - 1);
    QString found = defaultText;
    bool inSection = false;
    const QList<Line> lines = readLines(path);
    for (const Line &entry : lines) {
        const QString &line = entry.text;
        QString name;
        if (sectionOf(line, &name)) {
            inSection = sameName(name, section);
            continue;
        }
        QString k;
        QString v;
        if (inSection && keyOf(line, &k, &v) && sameName(k, key)) {
            found = stripQuotes(v);
            break;
        }
    }
    found.truncate(room);
    return {found, found.size()};
}

bool writeString(const QString &section, const QString &key, const QString &value, const QString &path) {
    bool readable = true;
    QList<Line> lines = readLines(path, &readable);
    // Writing back what could not be read would replace every other key with this one.
    if (!readable)
        return false;
    const QString entry = key + QLatin1Char('=') + storedValue(value);
    qsizetype sectionStart = -1;
    qsizetype lastInSection = -1;
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        const QString &line = lines[i].text;
        QString name;
        if (sectionOf(line, &name)) {
            if (sectionStart >= 0)
                break; // the section ended without the key
            if (sameName(name, section)) {
                sectionStart = i;
                lastInSection = i;
            }
            continue;
        }
        if (sectionStart < 0)
            continue;
        if (!line.trimmed().isEmpty())
            lastInSection = i;
        QString k;
        if (keyOf(line, &k, nullptr) && sameName(k, key)) {
            // The line keeps its own line end.
            QByteArray &bytes = lines[i].bytes;
            lines[i] = Line{entry.toUtf8() + bytes.right(endLength(bytes)), entry};
            replaced = true;
        }
    }
    if (!replaced) {
        if (sectionStart >= 0)
            insertLines(lines, lastInSection, {entry});
        else
            insertLines(lines, lines.size() - 1, {QLatin1Char('[') + section + QLatin1Char(']'), entry});
    }
    QByteArray bytes;
    for (const Line &line : lines)
        bytes += line.bytes;
    return WholeFile::write(path, bytes, true);
}

} // namespace PrivateProfile
