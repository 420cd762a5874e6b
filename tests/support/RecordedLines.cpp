#include "tests/support/RecordedLines.h"

#include <QStringView>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The log cuts a longer message to this many characters and adds "...".
constexpr qsizetype kMaxMessage = 256;
// How much of a refused line or item a problem text quotes.
constexpr qsizetype kShownLength = 72;

// A refused text; `pos` is where the reading stopped, so the script check can go on after it.
struct Refusal {
    QString why;
    qsizetype pos = 0;
};

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}
bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
bool isNameStart(QChar c) {
    return isAsciiLetter(c) || c == QLatin1Char('_');
}
bool isNameChar(QChar c) {
    return isNameStart(c) || isDigit(c);
}

// A refused text as a problem quotes it: control characters made visible, long texts shortened.
QString shown(QStringView text) {
    QString out = text.left(kShownLength).toString();
    out.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    out.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    if (text.size() > kShownLength)
        out += QChar(0x2026);
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// Reads a text from left to right; what it refuses it throws as a Refusal.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype pos) { m_pos = pos; }

protected:
    bool atEnd() const { return m_pos >= m_text.size(); }
    QChar peek(qsizetype ahead = 0) const {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : QChar();
    }
    QStringView rest() const { return m_text.mid(m_pos); }
    bool lookingAt(QLatin1String s) const { return rest().startsWith(s); }
    bool take(QLatin1String s) {
        if (!lookingAt(s))
            return false;
        m_pos += s.size();
        return true;
    }
    bool take(char c) { return take(QLatin1String(&c, 1)); }
    qsizetype takeDigits() {
        const qsizetype start = m_pos;
        while (!atEnd() && isDigit(peek()))
            ++m_pos;
        return m_pos - start;
    }
    [[noreturn]] void refuse(const QString &why) const { throw Refusal{why, m_pos}; }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// --- Log messages ------------------------------------------------------------------------------------

enum class Cut {
    None,
    // The first 256 characters of a longer message, then "...".
    Length,
    // The text before a carriage return, then "...".
    CarriageReturn,
};

// Thrown when a cut message runs out. A carriage return can only stand in a value's text or an error's
// description (`inFreeText`); a cut before one anywhere else is no cut the log makes.
struct RanOut {
    bool inFreeText;
};

class MessageReader : public Cursor {
public:
    MessageReader(QStringView message, Cut cut) : Cursor(message), m_cut(cut) {}

    void read() {
        if (m_cut == Cut::None) {
            if (m_text.isEmpty())
                refuse(QStringLiteral("the message is empty"));
            if (m_text == QLatin1String("Succeeded.") || m_text == QLatin1String("Unknown Type"))
                return;
        }
        if (lookingAt(QLatin1String("Failed.")))
            errorLine();
        else
            callText();
    }

private:
    // The end of the text where more was due: the place a cut may fall, else a message ending early.
    [[noreturn]] void ranOut(bool inFreeText, const QString &why) const {
        if (m_cut != Cut::None)
            throw RanOut{inFreeText};
        refuse(why);
    }

    void expect(QLatin1String text, const QString &why) {
        for (QChar c : text) {
            if (atEnd())
                ranOut(false, why);
            if (peek() != c)
                refuse(why);
            ++m_pos;
        }
    }

    // A value's text or an error's description: anything up to the message's closing ")".
    void freeTextToClosingParenthesis() {
        if (m_cut != Cut::None) {
            m_pos = m_text.size();
            throw RanOut{true};
        }
        if (!m_text.endsWith(QLatin1Char(')')))
            refuse(QStringLiteral("the message does not end with ')'"));
        m_pos = m_text.size();
    }

    // "Failed. (0x" + eight upper-case hex digits + ": " + description + ")".
    void errorLine() {
        expect(QLatin1String("Failed. (0x"), QStringLiteral("an error line starts with \"Failed. (0x\""));
        qsizetype digits = 0;
        bool lowerCase = false;
        for (; !atEnd(); ++m_pos, ++digits) {
            const QChar c = peek();
            if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                lowerCase = true;
            else if (!isDigit(c) && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
                break;
        }
        if (atEnd())
            ranOut(false, QStringLiteral("the error line ends in its number"));
        if (lowerCase)
            refuse(QStringLiteral("the error number has lower-case hex digits"));
        if (digits != 8)
            refuse(QStringLiteral("the error number has %1 hex digits, not 8").arg(digits));
        expect(QLatin1String(": "), QStringLiteral("expected \": \" after the error number"));
        freeTextToClosingParenthesis();
    }

    QStringView name(const QString &what) {
        if (atEnd())
            ranOut(false, QStringLiteral("the message ends where %1 should stand").arg(what));
        if (!isNameStart(peek()))
            refuse(QStringLiteral("expected %1 at column %2").arg(what).arg(m_pos + 1));
        const qsizetype start = m_pos;
        while (!atEnd() && isNameChar(peek()))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    // An optional object expression, then members; the last is a call with its arguments in parentheses:
    // AddFile("img_5", "ID=5"), .Files.Remove("img_5"), File("img_5").Execute("GetROI").
    void callText() {
        bool endsInCall = false;
        if (peek() != QLatin1Char('.')) {
            const QStringView head = name(QStringLiteral("a call text"));
            if (peek() == QLatin1Char('(')) {
                memberArguments(head);
                endsInCall = true;
            }
        }
        while (!atEnd()) {
            expect(
                QLatin1String("."),
                QStringLiteral("not a known message: expected '.' or the end at column %1").arg(m_pos + 1));
            const QStringView member = name(QStringLiteral("a member name"));
            endsInCall = peek() == QLatin1Char('(');
            if (endsInCall)
                memberArguments(member);
        }
        if (m_cut != Cut::None)
            throw RanOut{false};
        if (!endsInCall)
            refuse(QStringLiteral("not a known message: no call with parentheses at its end"));
    }

    void memberArguments(QStringView member) {
        if (member == QLatin1String("Execute") && peek(1) == QLatin1Char('"'))
            commandArguments();
        else if (member == QLatin1String("put_Value") || member == QLatin1String("put_Parameters"))
            valueTextArgument();
        else
            plainArguments();
    }

    // ("Name") or ("Name", X): X is a value-type text or a single value's text, which may hold anything.
    void commandArguments() {
        m_pos += 2;
        const qsizetype start = m_pos;
        while (!atEnd() && isNameChar(peek()))
            ++m_pos;
        if (atEnd())
            ranOut(false, QStringLiteral("the command name is not closed"));
        if (m_pos == start || !isNameStart(m_text[start]) || peek() != QLatin1Char('"'))
            refuse(QStringLiteral("the command name is not a quoted identifier"));
        ++m_pos;
        if (take(')'))
            return;
        expect(QLatin1String(", "), QStringLiteral("expected ', ' or ')' after the command name"));
        freeTextToClosingParenthesis();
    }

    // A logged value: its type number, then "," and its text (or "???"); Empty and Null are the number alone.
    void valueTextArgument() {
        ++m_pos;
        if (takeDigits() == 0) {
            if (atEnd())
                ranOut(false, QStringLiteral("the message ends before the value's type number"));
            refuse(QStringLiteral("the logged value does not start with its type number"));
        }
        if (take(')'))
            return;
        expect(QLatin1String(","), QStringLiteral("expected ',' after the value's type number"));
        freeTextToClosingParenthesis();
    }

    // Quoted strings and numbers separated by ", ".
    void plainArguments() {
        ++m_pos;
        if (take(')'))
            return;
        for (;;) {
            argument();
            if (take(')'))
                return;
            expect(QLatin1String(", "), QStringLiteral("expected ', ' or ')' at column %1").arg(m_pos + 1));
        }
    }

    void argument() {
        if (atEnd())
            ranOut(false, QStringLiteral("the message ends before its closing parenthesis"));
        if (peek() == QLatin1Char('"')) {
            ++m_pos;
            for (;;) {
                if (atEnd())
                    ranOut(false, QStringLiteral("a quoted string is not closed"));
                if (peek() == QLatin1Char('"')) {
                    if (peek(1) != QLatin1Char('"'))
                        break;
                    ++m_pos;
                }
                ++m_pos;
            }
            ++m_pos;
            return;
        }
        take('-');
        if (takeDigits() == 0) {
            if (atEnd())
                ranOut(false, QStringLiteral("the message ends in a number"));
            refuse(QStringLiteral("an argument at column %1 is neither a quoted string nor a number")
                       .arg(m_pos + 1));
        }
        if (take('.') && takeDigits() == 0) {
            if (atEnd())
                ranOut(false, QStringLiteral("the message ends in a number"));
            refuse(QStringLiteral("a number at column %1 has no digits after its point").arg(m_pos + 1));
        }
    }

    Cut m_cut;
};

// "hh:mm:ss", 24-hour clock.
bool isTime(QStringView t) {
    if (t.size() != 8 || t[2] != QLatin1Char(':') || t[5] != QLatin1Char(':'))
        return false;
    const int limits[] = {23, 59, 59};
    for (int i = 0; i < 3; ++i) {
        const QChar hi = t[i * 3];
        const QChar lo = t[i * 3 + 1];
        if (!isDigit(hi) || !isDigit(lo))
            return false;
        if ((hi.unicode() - '0') * 10 + (lo.unicode() - '0') > limits[i])
            return false;
    }
    return true;
}

// The cut rule, then the message's shape.
void checkMessage(QStringView message) {
    if (message.contains(QLatin1Char('\r')) || message.contains(QLatin1Char('\n')))
        throw Refusal{QStringLiteral("the message holds a CR or LF"), 0};
    Cut cut = Cut::None;
    QStringView body = message;
    if (message.endsWith(QLatin1String("..."))) {
        body = message.chopped(3);
        if (body.size() == kMaxMessage)
            cut = Cut::Length;
        else if (body.size() < kMaxMessage)
            cut = Cut::CarriageReturn;
        else
            throw Refusal{
                QStringLiteral("%1 characters before \"...\": the log cuts at 256").arg(body.size()), 0};
    } else if (message.size() > kMaxMessage) {
        throw Refusal{QStringLiteral("a message of %1 characters: the log cuts it to 256 and \"...\"")
                          .arg(message.size()),
                      0};
    }
    try {
        MessageReader(body, cut).read();
    } catch (const RanOut &end) {
        if (cut == Cut::CarriageReturn && !end.inFreeText)
            throw Refusal{
                QStringLiteral("\"...\" after %1 characters, neither the cut at 256 nor a cut before a "
                               "carriage return (none can stand there)")
                    .arg(body.size()),
                0};
    }
}

// One pane line; `previous` is the number of the line before it, and becomes this line's number.
void checkLogLine(QStringView line, std::optional<qint64> &previous) {
    const auto fail = [](const QString &why) { throw Refusal{why, 0}; };
    // A line whose number cannot be read counts as the one expected, so that one bad line is one problem.
    const std::optional<qint64> before = previous;
    if (before)
        previous = *before + 1;
    if (!line.startsWith(QLatin1Char('[')))
        fail(QStringLiteral("no line number in brackets at its start"));
    qsizetype end = 1;
    while (end < line.size() && isDigit(line[end]))
        ++end;
    const QStringView digits = line.mid(1, end - 1);
    if (digits.isEmpty() || end >= line.size() || line[end] != QLatin1Char(']'))
        fail(QStringLiteral("no line number in brackets at its start"));
    if (digits.size() > 1 && digits[0] == QLatin1Char('0'))
        fail(QStringLiteral("the line number has a leading zero"));
    if (digits.size() > 10 || digits.toLongLong() > std::numeric_limits<qint32>::max())
        fail(QStringLiteral("the line number is beyond the counter's range"));
    const qint64 number = digits.toLongLong();
    previous = number;
    if (number < 1)
        fail(QStringLiteral("the line number is 0"));
    if (before && number != *before + 1)
        fail(QStringLiteral("number %1 does not follow %2").arg(number).arg(*before));
    if (line.mid(end, 2) != QLatin1String("] "))
        fail(QStringLiteral("no blank after ']'"));
    if (!isTime(line.mid(end + 2, 8)))
        fail(QStringLiteral("the time is not hh:mm:ss on a 24-hour clock"));
    if (line.mid(end + 10, 1) != QLatin1String(" "))
        fail(QStringLiteral("no blank after the time"));
    if (line.mid(end + 11, 1) == QLatin1String(" "))
        fail(QStringLiteral("more than one blank after the time"));
    checkMessage(line.mid(end + 11));
}

// --- Script items ------------------------------------------------------------------------------------

class ItemReader : public Cursor {
public:
    using Cursor::atEnd;
    using Cursor::Cursor;
    using Cursor::peek;

    // One item, from the current position to its end; the separator after it is the caller's.
    void item() {
        if (take(QLatin1String("If "))) {
            callExpression(true);
            expect(QLatin1String(" Then"), QStringLiteral("expected \" Then\" after the condition"));
            return;
        }
        if (lookingAt(QLatin1String("Else")) && !isNameChar(peek(4))) {
            m_pos += 4;
            // "Else " with its own blank, as the windows write it, before the separator.
            if (lookingAt(QLatin1String("  ")))
                ++m_pos;
            return;
        }
        if (take(QLatin1String("Set "))) {
            name(QStringLiteral("a variable name after \"Set \""));
            expect(QLatin1String(" = "), QStringLiteral("expected \" = \" after the variable"));
            callExpression(true);
            return;
        }
        const int dots = dottedName();
        if (take(QLatin1String(" = "))) {
            if (dots == 0) {
                // A call's answer into a script variable: x = ipr.GetCtrlMode(12), x = Dat.ToVar(...).
                if (take(QLatin1String("Dat.ToVar("))) {
                    callExpression(false);
                    expect(QLatin1String(")"), QStringLiteral("\"Dat.ToVar(\" is not closed"));
                } else {
                    callExpression(false);
                }
            } else if (take(QLatin1String("Dat.ToVar("))) {
                // A property set from the last answer: var_T.Value = Dat.ToVar(x(0)).
                variableReference();
                expect(QLatin1String(")"), QStringLiteral("\"Dat.ToVar(\" is not closed"));
            } else if (isNameStart(peek()) && !startsLiteral()) {
                variableReference();
            } else {
                literal();
            }
            return;
        }
        if (take(' ')) {
            // A call statement: ipr.Files.Remove "img_5"; with no argument its blank stays.
            if (dots == 0)
                refuse(QStringLiteral("a call statement on no object"));
            if (atEnd() || peek() == QLatin1Char(' '))
                return;
            literal();
            return;
        }
        refuse(QStringLiteral("not a known item shape"));
    }

    // Whether the text at `pos` begins like an item: a keyword, or a name and the " = " or the blank
    // that follows an item's first name.
    bool beginsItem(qsizetype pos) {
        m_pos = pos;
        if (lookingAt(QLatin1String("If ")) || lookingAt(QLatin1String("Set ")) ||
            (lookingAt(QLatin1String("Else")) && !isNameChar(peek(4))))
            return true;
        if (!isNameStart(peek()))
            return false;
        const int dots = dottedName();
        return lookingAt(QLatin1String(" = ")) || (dots > 0 && peek() == QLatin1Char(' '));
    }

private:
    void expect(QLatin1String text, const QString &why) {
        if (!take(text))
            refuse(why);
    }

    void name(const QString &what) {
        if (!isNameStart(peek()))
            refuse(QStringLiteral("expected %1 at column %2").arg(what).arg(m_pos + 1));
        while (!atEnd() && isNameChar(peek()))
            ++m_pos;
    }

    // ident(.ident)*; returns the number of dots.
    int dottedName() {
        name(QStringLiteral("a name"));
        int dots = 0;
        while (peek() == QLatin1Char('.') && isNameStart(peek(1))) {
            ++m_pos;
            name(QStringLiteral("a name"));
            ++dots;
        }
        return dots;
    }

    // object.member, with its arguments in parentheses when it has any: one literal, or for the
    // binding items a list separated by ", " ("img_5", "ID=5").
    void callExpression(bool severalArguments) {
        if (!isNameStart(peek()))
            refuse(QStringLiteral("expected a call (object.member) at column %1").arg(m_pos + 1));
        if (dottedName() == 0)
            refuse(QStringLiteral("a call on no object"));
        if (!take('('))
            return;
        literal();
        while (severalArguments && take(QLatin1String(", ")))
            literal();
        expect(QLatin1String(")"), QStringLiteral("expected ')' at column %1").arg(m_pos + 1));
    }

    // x or x(0): the script's answer variable or one of its elements.
    void variableReference() {
        name(QStringLiteral("a variable"));
        if (take('(')) {
            if (takeDigits() == 0)
                refuse(QStringLiteral("expected an index at column %1").arg(m_pos + 1));
            expect(QLatin1String(")"), QStringLiteral("expected ')' after the index"));
        }
    }

    bool startsLiteral() const {
        for (const char *word : {"True", "False", "Empty", "Null"}) {
            const QLatin1String w(word);
            if (lookingAt(w) && !isNameChar(peek(w.size())))
                return true;
        }
        return lookingAt(QLatin1String("Array("));
    }

    // A literal, arrays nested to any depth: Array(1 ,"a" ,Array(2 ,3)), Array().
    void literal() {
        int depth = 0;
        for (;;) {
            if (take(QLatin1String("Array("))) {
                if (!take(')')) {
                    ++depth;
                    continue;
                }
            } else {
                scalar();
            }
            for (;;) {
                if (depth == 0)
                    return;
                if (take(')')) {
                    --depth;
                    continue;
                }
                if (take(QLatin1String(" ,")))
                    break;
                if (peek() == QLatin1Char(','))
                    refuse(QStringLiteral("array elements separated by ',' without the blank before it"));
                if (atEnd())
                    refuse(QStringLiteral("an array is not closed"));
                refuse(QStringLiteral("expected ' ,' or ')' in an array at column %1").arg(m_pos + 1));
            }
        }
    }

    void scalar() {
        if (atEnd())
            refuse(QStringLiteral("the line ends where a value should stand"));
        const QChar c = peek();
        if (c == QLatin1Char('"')) {
            stringLiteral();
        } else if (c == QLatin1Char('-') || isDigit(c)) {
            number();
        } else if (isNameStart(c)) {
            if (!startsLiteral())
                refuse(QStringLiteral("no literal at column %1").arg(m_pos + 1));
            name(QString());
        } else if (c == QLatin1Char(' ')) {
            refuse(QStringLiteral("a blank where a value should stand (an Empty element?)"));
        } else {
            refuse(QStringLiteral("no value at column %1").arg(m_pos + 1));
        }
    }

    // Between double quotes, an inner double quote doubled.
    void stringLiteral() {
        ++m_pos;
        for (;;) {
            if (atEnd())
                refuse(QStringLiteral("a string is not closed"));
            if (peek() == QLatin1Char('"')) {
                if (peek(1) != QLatin1Char('"'))
                    break;
                ++m_pos;
            }
            ++m_pos;
        }
        ++m_pos;
        const QChar next = peek();
        if (!atEnd() && next != QLatin1Char(' ') && next != QLatin1Char(',') && next != QLatin1Char(')'))
            refuse(QStringLiteral("a lone double quote inside a string (an inner quote is doubled)"));
    }

    // -?digits, optional .digits, optional E with an optional sign and digits.
    void number() {
        take('-');
        if (takeDigits() == 0)
            refuse(QStringLiteral("no digits in a number at column %1").arg(m_pos + 1));
        if (take('.') && takeDigits() == 0)
            refuse(QStringLiteral("no digits after a number's point at column %1").arg(m_pos + 1));
        if (take('E')) {
            if (!take('+'))
                take('-');
            if (takeDigits() == 0)
                refuse(QStringLiteral("no exponent digits at column %1").arg(m_pos + 1));
        }
        if (!atEnd() && (isNameChar(peek()) || peek() == QLatin1Char('.') || peek() == QLatin1Char('/') ||
                         peek() == QLatin1Char(':')))
            refuse(QStringLiteral("not a number at column %1").arg(m_pos + 1));
    }
};

// Whether an item seems to begin at `pos`: where the check of a line goes on after a refused item.
bool itemBeginsAt(QStringView line, qsizetype pos) {
    return ItemReader(line).beginsItem(pos);
}

// The items of one statement line (its CR LF taken off); `number` counts the script's lines from 1.
void checkStatementLine(QStringView line, int number, QStringList &problems) {
    const QString where = QStringLiteral("script line %1").arg(number);
    qsizetype pos = 0;
    if (!line.startsWith(QLatin1Char('\t'))) {
        problems << where + QStringLiteral(" ") + shown(line) + QStringLiteral(": does not start with a tab");
        if (line.isEmpty() || line[0].isSpace())
            return;
    } else {
        pos = 1;
    }
    if (pos == line.size()) {
        problems << where + QStringLiteral(": a statement line with no item");
        return;
    }
    ItemReader reader(line);
    for (int item = 1;; ++item) {
        const qsizetype start = pos;
        try {
            reader.setPos(pos);
            reader.item();
            pos = reader.pos();
            if (pos == line.size())
                return;
            if (line[pos] == QLatin1Char('\t'))
                throw Refusal{QStringLiteral("a tab inside the line (a missing CR LF before it?)"), pos};
            if (line[pos] != QLatin1Char(' '))
                throw Refusal{QStringLiteral("expected one blank after the item at column %1").arg(pos + 1),
                              pos};
            if (++pos == line.size())
                throw Refusal{QStringLiteral("a blank at the line's end with no item after it"), pos};
        } catch (const Refusal &refusal) {
            problems << QStringLiteral("%1, item %2 %3: %4")
                            .arg(where, QString::number(item), shown(line.mid(start)), refusal.why);
            // Go on at the next blank or tab after which an item seems to begin.
            pos = -1;
            for (qsizetype q = std::max(refusal.pos, start + 1); q < line.size() && pos < 0; ++q) {
                if ((line[q] == QLatin1Char(' ') || line[q] == QLatin1Char('\t')) &&
                    itemBeginsAt(line, q + 1))
                    pos = q + 1;
            }
            if (pos < 0)
                return;
        }
    }
}

} // namespace

QStringList CheckLogLines(const QStringList &lines) {
    QStringList problems;
    std::optional<qint64> previous;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        try {
            checkLogLine(lines[i], previous);
        } catch (const Refusal &refusal) {
            problems
                << QStringLiteral("line %1 %2: %3").arg(QString::number(i + 1), shown(lines[i]), refusal.why);
        }
    }
    return problems;
}

QStringList CheckScriptText(const QString &script) {
    const QLatin1String head("Sub Main\r\n\r\n");
    const QLatin1String tail("End Sub\r\n");
    QStringList problems;
    qsizetype begin = 0;
    qsizetype end = script.size();
    int number = 1;
    if (script.startsWith(head)) {
        begin = head.size();
        number = 3;
    } else if (script.startsWith(head.left(10))) {
        begin = 10;
        number = 2;
        problems << QStringLiteral("the script does not start with \"Sub Main\" CR LF CR LF: no empty line");
    } else {
        problems << QStringLiteral("the script does not start with \"Sub Main\" CR LF CR LF");
    }
    if (script.endsWith(tail) && end - tail.size() >= begin)
        end -= tail.size();
    else
        problems << QStringLiteral("the script does not end with \"End Sub\" CR LF");

    const QStringView body = QStringView(script).mid(begin, end - begin);
    qsizetype lineStart = 0;
    while (lineStart < body.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < body.size() && body[lineEnd] != QLatin1Char('\r') &&
               body[lineEnd] != QLatin1Char('\n'))
            ++lineEnd;
        const QStringView line = body.mid(lineStart, lineEnd - lineStart);
        qsizetype next = lineEnd + 2;
        if (lineEnd == body.size()) {
            problems << QStringLiteral("script line %1 %2: no CR LF at its end")
                            .arg(QString::number(number), shown(line));
            next = lineEnd;
        } else if (body.mid(lineEnd, 2) != QLatin1String("\r\n")) {
            problems << QStringLiteral("script line %1 %2: ends in a lone %3, not CR LF")
                            .arg(QString::number(number), shown(line),
                                 body[lineEnd] == QLatin1Char('\r') ? QStringLiteral("CR")
                                                                    : QStringLiteral("LF"));
            next = lineEnd + 1;
        }
        checkStatementLine(line, number, problems);
        lineStart = next;
        ++number;
    }
    return problems;
}
