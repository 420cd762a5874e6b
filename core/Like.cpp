#include "core/Like.h"

#include <QList>

namespace {

// One pattern element. Every element but a star stands for exactly one character, which is what lets
// the matcher below back up to the last star only, instead of trying every split.
struct Token {
    enum Kind { Literal, AnyOne, Digit, List, Star };
    Kind kind = Literal;
    QChar ch;           // Literal
    QStringView list{}; // List: the characters between "[" (or "[!") and "]"
    bool negate = false;
};

bool inList(QStringView list, QChar c) {
    for (qsizetype i = 0; i < list.size(); ++i) {
        // A "-" between two characters makes a range; at either end of the list it is itself.
        if (i + 2 < list.size() && list[i + 1] == QLatin1Char('-')) {
            if (c >= list[i] && c <= list[i + 2])
                return true;
            i += 2;
        } else if (list[i] == c) {
            return true;
        }
    }
    return false;
}

bool matchesOne(const Token &t, QChar c) {
    switch (t.kind) {
    case Token::Literal:
        return t.ch == c;
    case Token::AnyOne:
        return true;
    case Token::Digit:
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    case Token::List:
        return inList(t.list, c) != t.negate;
    case Token::Star:
        break;
    }
    return false;
}

// Splits the pattern into elements; false for a "[" that is never closed.
bool tokenize(QStringView pattern, QList<Token> &tokens) {
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar p = pattern[i];
        Token t;
        if (p == QLatin1Char('*')) {
            // Runs of stars mean no more than one star.
            if (!tokens.isEmpty() && tokens.last().kind == Token::Star)
                continue;
            t.kind = Token::Star;
        } else if (p == QLatin1Char('?')) {
            t.kind = Token::AnyOne;
        } else if (p == QLatin1Char('#')) {
            t.kind = Token::Digit;
        } else if (p == QLatin1Char('[')) {
            const qsizetype close = pattern.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return false;
            QStringView list = pattern.sliced(i + 1, close - i - 1);
            i = close;
            // "[]" stands for no character at all: it adds nothing to match.
            if (list.isEmpty())
                continue;
            t.kind = Token::List;
            t.negate = list.front() == QLatin1Char('!');
            t.list = t.negate ? list.sliced(1) : list;
        } else {
            t.ch = p;
        }
        tokens.append(t);
    }
    return true;
}

} // namespace

bool Like(QStringView text, QStringView pattern) {
    QList<Token> tokens;
    if (!tokenize(pattern, tokens))
        return false;
    const qsizetype n = text.size();
    const qsizetype m = tokens.size();
    qsizetype ti = 0;
    qsizetype pi = 0;
    // The last star seen and the text position its run currently ends at; on a mismatch the star takes
    // one character more and matching resumes after it.
    qsizetype starToken = -1;
    qsizetype starText = 0;
    while (ti < n) {
        if (pi < m && tokens[pi].kind == Token::Star) {
            starToken = pi++;
            starText = ti;
        } else if (pi < m && matchesOne(tokens[pi], text[ti])) {
            ++pi;
            ++ti;
        } else if (starToken >= 0) {
            pi = starToken + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < m && tokens[pi].kind == Token::Star)
        ++pi;
    return pi == m;
}
