#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The string tables of every language, read from a UTF-8 text file: one "[language id]" section per
// language and "id<TAB>text" lines, with the escapes \t \n \r \\. Texts are kept in blocks of 16,
// block id / 16 + 1 holding entry id mod 16, so lookups follow the resource layout.
class StringTableLibrary {
public:
    // Reads the file; false when it cannot be read or is no regular file. Lines that are not understood are
    // skipped.
    bool load(const QString &path);
    void unload();
    bool isOpen() const { return m_open; }

    // The 16 entries of one block of a language; none when the language has no such block.
    // An entry without text is "".
    std::optional<QList<QString>> block(quint16 language, int blockNumber) const;
    QList<quint16> languages() const;

    // Number of lines skipped by the last load, for tests and diagnostics.
    int skippedLines() const { return m_skipped; }

private:
    bool m_open = false;
    int m_skipped = 0;
    QHash<quint32, QList<QString>> m_blocks; // (language << 16) | block number
};
