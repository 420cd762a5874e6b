// The string-table file ("LangRes.txt"): what a load keeps is written out again in the file's own form
// and loads back the same.

#include "FuzzSupport.h"

#include "platform/StringTableLibrary.h"

namespace {

// Backslash, tab, LF and CR each become a two-character escape, so every entry stays on one line
// of the written file; any other character passes unchanged. For example, a tab inside an entry is
// written as a backslash followed by "t".
void appendEscaped(QString &out, const QString &text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += c;
    }
}

// 65536 ids in blocks of 16 give 4096 blocks. They are numbered from 1, so block b holds ids (b -
// 1) * 16 to (b - 1) * 16 + 15; block 2 holds ids 16 to 31.
constexpr int kBlocks = 0x10000 / 16; // ids 0 to 65535

// Every block the table holds, in the file's form.
QString written(const StringTableLibrary &table) {
    QString out;
    out.reserve(1 << 16);
    for (const quint16 language : table.languages()) {
        out += QStringLiteral("[%1]\r\n").arg(language);
        for (int block = 1; block <= kBlocks; ++block) {
            const auto entries = table.block(language, block);
            if (!entries)
                continue;
            // Each block the table reports holds exactly 16 entries, one for each id line written
            // below. A block with no entries is skipped.
            FUZZ_CHECK(entries->size() == 16, QString::number(entries->size()));
            for (int i = 0; i < 16; ++i) {
                out += QString::number((block - 1) * 16 + i);
                out += QLatin1Char('\t');
                appendEscaped(out, entries->at(i));
                out += QLatin1Char('\n');
            }
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString path = fuzz::scratchPath(QStringLiteral("LangRes.txt"));
    fuzz::writeFile(path, fuzz::bytesOf(data, size));
    StringTableLibrary table;
    FUZZ_CHECK(table.load(path), path);
    // The fuzzed input may cost skipped lines, but the text written from what was kept must load
    // with none skipped, and it must write out again identically.
    FUZZ_CHECK(table.isOpen() && table.skippedLines() >= 0, QString());
    for (const quint16 language : table.languages())
        FUZZ_CHECK(language != 0, QString());

    const QString text = written(table);
    fuzz::writeFile(path, text.toUtf8());
    StringTableLibrary again;
    FUZZ_CHECK(again.load(path), path);
    FUZZ_CHECK(again.skippedLines() == 0, text);
    FUZZ_CHECK(written(again) == text, text);
    return 0;
}
