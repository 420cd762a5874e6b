// The settings file: read every value, write each back, read again. The second read equals the first,
// a value written is the value read next, and each write leaves every byte of the file but those of one
// line as it was.

#include "FuzzSupport.h"

#include "platform/PrivateProfile.h"

#include <QStringList>

namespace {

// A value the program could not have read: it marks a key that is missing.
const QString kMissing = QStringLiteral("\x01missing");
constexpr int kBuffer = 255; // the program's buffer: 254 units and the terminator
constexpr qsizetype kMostNames = 6;

// The names a reader might ask for: every section and key the file seems to hold, found by a rough
// look at its lines (the parser decides what they really are).
void namesIn(const QString &content, QStringList *sections, QStringList *keys) {
    for (const QString &raw : content.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            if (close > 0 && sections->size() < kMostNames)
                sections->append(line.mid(1, close - 1).trimmed());
        } else if (const qsizetype eq = line.indexOf(QLatin1Char('='));
                   eq >= 0 && keys->size() < kMostNames) {
            keys->append(line.left(eq).trimmed());
        }
    }
    sections->append(QStringLiteral("Connect"));
    keys->append(QStringLiteral("Local"));
    sections->removeDuplicates();
    keys->removeDuplicates();
}

QString read(const QString &section, const QString &key, const QString &path) {
    const PrivateProfile::ReadResult r = PrivateProfile::getString(section, key, kMissing, kBuffer, path);
    FUZZ_CHECK(r.count == r.text.size() && r.count <= kBuffer - 1, r.text);
    return r.text;
}

// A write changes one line or adds lines: what it leaves of the old bytes, the longest common start
// and end, misses no more than part of one line (the key's line, or none when lines were added).
void checkOnlyOneLineChanged(const QByteArray &before, const QByteArray &after, const QString &what) {
    const qsizetype most = qMin(before.size(), after.size());
    qsizetype start = 0;
    while (start < most && before[start] == after[start])
        ++start;
    qsizetype end = 0;
    while (end < most - start && before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    const QByteArray lost = before.mid(start, before.size() - start - end);
    FUZZ_CHECK(!lost.contains('\n'),
               what + QStringLiteral(": lost \"") + QString::fromLatin1(lost.toHex()) + QLatin1Char('"'));
}

// The write of one key, checked against the bytes before it.
void write(const QString &section, const QString &key, const QString &value, const QString &path) {
    const QByteArray before = fuzz::readFile(path);
    const QString what = section + QLatin1Char('/') + key;
    FUZZ_CHECK(PrivateProfile::writeString(section, key, value, path), what);
    checkOnlyOneLineChanged(before, fuzz::readFile(path), what);
}

// A read that cut a character in two cannot be written back to a UTF-8 file as it was.
bool writable(const QString &value) {
    return value.isEmpty() || !value.back().isHighSurrogate();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = fuzz::scratchPath(QStringLiteral("Grayloom.ini"));
    fuzz::writeFile(path, fuzz::bytesOf(data, size));

    QStringList sections;
    QStringList keys;
    namesIn(fuzz::textOf(data, size), &sections, &keys);

    QList<QString> first;
    for (const QString &section : sections) {
        for (const QString &key : keys)
            first.append(read(section, key, path));
    }

    // The program writes back every setting it read.
    qsizetype i = 0;
    for (const QString &section : sections) {
        for (const QString &key : keys) {
            const QString &value = first[i++];
            if (value != kMissing && writable(value))
                write(section, key, value, path);
        }
    }
    i = 0;
    for (const QString &section : sections) {
        for (const QString &key : keys) {
            const QString again = read(section, key, path);
            const QString &before = first[i++];
            if (writable(before))
                FUZZ_CHECK(again == before, section + QLatin1Char('/') + key + QStringLiteral(": \"") +
                                                before + QStringLiteral("\" became \"") + again +
                                                QLatin1Char('"'));
        }
    }

    // A changed value reads back as written, and leaves every other key alone.
    const QString &section = sections.first();
    qsizetype k = 0;
    while (keys[k].startsWith(QLatin1Char(';'))) // a comment line, not a key
        ++k;
    const QString &key = keys[k];
    const QString value = QStringLiteral(" \"changed\" ");
    write(section, key, value, path);
    i = 0;
    for (const QString &s : sections) {
        for (const QString &kk : keys) {
            const QString again = read(s, kk, path);
            const QString &before = first[i++];
            const bool changed =
                s.compare(section, Qt::CaseInsensitive) == 0 && kk.compare(key, Qt::CaseInsensitive) == 0;
            if (changed)
                FUZZ_CHECK(again == value, s + QLatin1Char('/') + kk + QStringLiteral(": ") + again);
            else if (writable(before))
                FUZZ_CHECK(again == before, s + QLatin1Char('/') + kk + QStringLiteral(": \"") + before +
                                                QStringLiteral("\" became \"") + again + QLatin1Char('"'));
        }
    }
    return 0;
}
