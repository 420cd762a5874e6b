/*
 * Parses a UTF-8 string-table text into a hash of 16-entry blocks keyed by language and block
 * number, and answers block and language queries from that hash. load() first clears everything
 * through unload(), reads the whole file, then walks it line by line with the current section's
 * language as its only state. A header sets that language, and each entry line fills one slot of
 * its block. Lines that cannot be read are counted rather than stopping the load.
 */
#include "platform/StringTableLibrary.h"

#include "platform/WholeFile.h"

#include <QSet>

namespace {

// Turns the four escapes back into their characters. A backslash at the end, or before any other
// character as in a\x, makes the whole line unusable.
std::optional<QString> unescape(QStringView raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        if (i + 1 >= raw.size())
            return std::nullopt;
        const QChar e = raw[++i];
        if (e == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (e == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (e == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            return std::nullopt;
    }
    return out;
}

// The language goes in the high 16 bits and the block number in the low 16; ids up to 0xFFFF give
// blocks 1 to 4096, which fit.
quint32 blockKey(quint16 language, int blockNumber) {
    return (quint32(language) << 16) | quint32(blockNumber);
}

} // namespace

bool StringTableLibrary::load(const QString &path) {
    unload();
    const WholeFile::ReadResult file = WholeFile::read(path);
    // A failed read leaves the library closed and empty, since unload() ran first.
    if (file.status != WholeFile::ReadStatus::Read)
        return false;
    const QString content = QString::fromUtf8(file.bytes);
    quint16 language = 0; // none until a header is read
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Strips the carriage return of CRLF files so that texts and headers compare the same.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Only a semicolon in the first column starts a comment.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const QString trimmed = line.trimmed();
            bool ok = false;
            const uint id =
                trimmed.endsWith(QLatin1Char(']')) ? trimmed.mid(1, trimmed.size() - 2).toUInt(&ok) : 0;
            // A header counts only as "[n]" with n from 1 to 65535. A header such as "[0]" or
            // "[en]" makes the entries after it skipped until a readable header.
            if (ok && id > 0 && id <= 0xFFFF) {
                language = quint16(id);
            } else {
                // Lines under a header we cannot read belong to no language.
                language = 0;
                ++m_skipped;
            }
            continue;
        }
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        // tab > 0 requires a non-empty id before the first tab; the rest of the line, further tabs
        // included, is the text.
        const uint id = tab > 0 ? line.left(tab).toUInt(&ok) : 0;
        const auto text = ok ? unescape(QStringView(line).mid(tab + 1)) : std::nullopt;
        if (language == 0 || !ok || id > 0xFFFF || !text) {
            ++m_skipped;
            continue;
        }
        // Entry 35 goes to block 35 / 16 + 1 = 3, slot 35 % 16 = 3. A new block starts as 16 empty
        // strings, and a repeated id overwrites the earlier text.
        QList<QString> &entries = m_blocks[blockKey(language, int(id / 16 + 1))];
        if (entries.isEmpty())
            entries.resize(16);
        entries[id % 16] = *text;
    }
    // Set even when every line was skipped.
    m_open = true;
    return true;
}

void StringTableLibrary::unload() {
    m_open = false;
    m_skipped = 0;
    m_blocks.clear();
}

std::optional<QList<QString>> StringTableLibrary::block(quint16 language, int blockNumber) const {
    const auto it = m_blocks.constFind(blockKey(language, blockNumber));
    if (it == m_blocks.constEnd())
        return std::nullopt;
    return *it;
}

QList<quint16> StringTableLibrary::languages() const {
    QSet<quint16> set;
    for (auto it = m_blocks.constBegin(); it != m_blocks.constEnd(); ++it)
        set.insert(quint16(it.key() >> 16));
    // The distinct languages in ascending order.
    QList<quint16> list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}
