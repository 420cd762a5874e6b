// The result grid's pattern matcher, against a plain dynamic-programming reading of the same rules.
// Input: the pattern, a NUL, then the text (without a NUL, the input is both).

#include "FuzzSupport.h"

#include "core/Like.h"

#include <QList>

#include <optional>
#include <vector>

namespace {

// One pattern element as the rules describe it.
struct Element {
    enum Kind { Literal, AnyOne, Digit, Set, Star } kind = Literal;
    QChar ch;
    QString set;
    bool negate = false;
};

bool inSet(const QString &set, QChar c) {
    for (qsizetype i = 0; i < set.size(); ++i) {
        if (i + 2 < set.size() && set[i + 1] == QLatin1Char('-')) {
            if (set[i] <= c && c <= set[i + 2])
                return true;
            i += 2;
        } else if (set[i] == c) {
            return true;
        }
    }
    return false;
}

bool matches(const Element &e, QChar c) {
    switch (e.kind) {
    case Element::Literal:
        return e.ch == c;
    case Element::AnyOne:
        return true;
    case Element::Digit:
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    case Element::Set:
        return inSet(e.set, c) != e.negate;
    case Element::Star:
        return false;
    }
    return false;
}

// The elements of a pattern, or none for a "[" without its "]".
std::optional<QList<Element>> elementsOf(const QString &pattern) {
    QList<Element> out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        Element e;
        const QChar p = pattern[i];
        if (p == QLatin1Char('*')) {
            e.kind = Element::Star;
        } else if (p == QLatin1Char('?')) {
            e.kind = Element::AnyOne;
        } else if (p == QLatin1Char('#')) {
            e.kind = Element::Digit;
        } else if (p == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return std::nullopt;
            QString set = pattern.mid(i + 1, close - i - 1);
            i = close;
            if (set.isEmpty())
                continue; // "[]" is no character at all
            e.kind = Element::Set;
            e.negate = set.startsWith(QLatin1Char('!'));
            e.set = e.negate ? set.mid(1) : set;
        } else {
            e.ch = p;
        }
        out.append(e);
    }
    return out;
}

// can[j]: the first i characters of the text match the first j elements.
bool reference(const QString &text, const QString &pattern) {
    const auto elements = elementsOf(pattern);
    if (!elements)
        return false;
    const qsizetype m = elements->size();
    std::vector<char> can(size_t(m + 1), 0);
    can[0] = 1;
    for (qsizetype j = 1; j <= m; ++j)
        can[size_t(j)] = can[size_t(j - 1)] && (*elements)[j - 1].kind == Element::Star;
    for (const QChar c : text) {
        std::vector<char> next(size_t(m + 1), 0);
        for (qsizetype j = 1; j <= m; ++j) {
            const Element &e = (*elements)[j - 1];
            next[size_t(j)] = e.kind == Element::Star ? (next[size_t(j - 1)] || can[size_t(j)])
                                                      : (can[size_t(j - 1)] && matches(e, c));
        }
        can.swap(next);
    }
    return can[size_t(m)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const qsizetype nul = bytes.indexOf('\0');
    const QString pattern = QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
    const QString text = nul < 0 ? pattern : QString::fromUtf8(bytes.mid(nul + 1));
    const bool got = Like(text, pattern);
    FUZZ_CHECK(got == reference(text, pattern),
               QStringLiteral("Like(\"%1\", \"%2\") gave %3").arg(text, pattern).arg(got));
    return 0;
}
