#pragma once

// What every fuzz target shares: the input as Qt types, a scratch folder for parsers that read files,
// and a check that stops the run (so libFuzzer keeps the input) when a promise of the parser is broken.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// The input as bytes of their own: a copy sized exactly to the input, so a read past its end is one
// AddressSanitizer sees.
QByteArray bytesOf(const uint8_t *data, size_t size);
// The input read as a UTF-8 text, the way the program reads its text files.
QString textOf(const uint8_t *data, size_t size);

// A path in the target's own scratch folder (outside the repository, removed at exit).
QString scratchPath(const QString &fileName);
// Writes the bytes to the file, replacing it; the run stops when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);

// Prints what was broken and aborts.
[[noreturn]] void fail(const char *what, const QString &detail = QString());

} // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                                                        \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            ::fuzz::fail(#condition, detail);                                                                \
    } while (false)
