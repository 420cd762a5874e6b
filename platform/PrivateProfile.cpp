#include "platform/PrivateProfile.h"

#include "platform/WholeFile.h"

#include <QStringList>

namespace PrivateProfile {
namespace {

// The file's lines; none for a missing file. readable turns false for a file that exists but cannot be
// read whole, or is no regular file.
QStringList readLines(const QString &path, bool *readable = nullptr) {
    const WholeFile::ReadResult file = WholeFile::read(path);
    if (readable)
        *readable = file.status != WholeFile::ReadStatus::Failed;
    if (file.status != WholeFile::ReadStatus::Read)
        return {};
    QString content = QString::fromUtf8(file.bytes);
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    QStringList lines = content.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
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
    const QStringList lines = readLines(path);
    for (const QString &line : lines) {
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
    QStringList lines = readLines(path, &readable);
    // Writing back what could not be read would replace every other key with this one.
    if (!readable)
        return false;
    const QString entry = key + QLatin1Char('=') + storedValue(value);
    qsizetype sectionStart = -1;
    qsizetype lastInSection = -1;
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size() && !replaced; ++i) {
        QString name;
        if (sectionOf(lines[i], &name)) {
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
        if (!lines[i].trimmed().isEmpty())
            lastInSection = i;
        QString k;
        if (keyOf(lines[i], &k, nullptr) && sameName(k, key)) {
            lines[i] = entry;
            replaced = true;
        }
    }
    if (!replaced) {
        if (sectionStart >= 0) {
            lines.insert(lastInSection + 1, entry);
        } else {
            lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
            lines.append(entry);
        }
    }
    return WholeFile::write(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), true);
}

} // namespace PrivateProfile
