/*
 * Records user actions as lines of a Basic "Sub Main" while in mode 1 (0 is stopped, 2 is paused),
 * appending each item to one body string. WriteScript lays out an item by its style: as an
 * assignment, as a call whose result is stored, as a statement with arguments, or as a call
 * wrapped in Dat.ToVar. An item written without a line end is followed on the same line by the
 * next item, after a space. Variant2Script writes arrays as nested Array(...) literals that
 * replay.
 */
#include "core/clsScriptGen.h"

#include "platform/AutomationError.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

void clsScriptGen::RecStart() {
    // Starting from stop clears the previous body; resuming from pause keeps it.
    if (m_mode == 0)
        Clear();
    m_mode = 1;
}

void clsScriptGen::RecPause() {
    m_mode = 2;
}
void clsScriptGen::RecStop() {
    m_mode = 0;
}
void clsScriptGen::Clear() {
    m_body.clear();
    ++m_clears;
}

QString clsScriptGen::ScriptText() const {
    return QStringLiteral("Sub Main") + kCrLf + kCrLf + m_body + QStringLiteral("End Sub") + kCrLf;
}

bool clsScriptGen::WriteScript(const QString &strCode, qint32 lStyle, const QString &strArg,
                               const QString &strReturn, bool bCrLf) {
    // Outside recording, or for a style outside 0 to 6, nothing is written and false is returned.
    if (m_mode != 1 || lStyle < 0 || lStyle > 6)
        return false;
    // Written straight into the body: a send or a repeat records thousands of items.
    m_body += m_lineEnded ? QLatin1Char('\t') : QLatin1Char(' ');
    const auto call = [&] {
        m_body += strCode;
        if (!strArg.isEmpty()) {
            m_body += QLatin1Char('(');
            m_body += strArg;
            m_body += QLatin1Char(')');
        }
    };
    switch (lStyle) {
    case 0:
        m_body += strCode;
        m_body += QLatin1String(" = ");
        m_body += strArg;
        break;
    case 1:
    case 2:
        m_body += strReturn;
        m_body += QLatin1String(" = ");
        call();
        break;
    case 3:
        m_body += strCode;
        m_body += QLatin1Char(' ');
        m_body += strArg;
        break;
    case 4:
    case 5:
        m_body += strReturn;
        m_body += QLatin1String(" = Dat.ToVar(");
        call();
        m_body += QLatin1Char(')');
        break;
    default: // 6
        m_body += strCode;
        if (!strArg.isEmpty()) {
            m_body += QLatin1Char(' ');
            m_body += strArg;
        }
        break;
    }
    if (bCrLf)
        m_body += kCrLf;
    // The next item starts with a tab after a line end, or after a space otherwise; for example,
    // style 1 with return r, code F and argument 1 writes "r = F(1)".
    m_lineEnded = bCrLf;
    return true;
}

QString clsScriptGen::StringLiteral(const QString &text) {
    QString doubled = text;
    // Quotes are doubled, so He said "hi" becomes "He said ""hi""".
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString clsScriptGen::Variant2Script(const Variant &vntVal) const {
    if (!vntVal.isArray())
        throw AutomationError(ErrNo::TypeMismatch);
    const VariantArray &array = vntVal.array();
    QString out = QStringLiteral("Array(");
    const qsizetype n = array.size();
    for (qsizetype i = 0; i < n; ++i) {
        const Variant element = array.at(i);
        if (element.isArray())
            out += Variant2Script(element);
        else if (element.isEmpty())
            out += QStringLiteral("Empty"); // a blank would not replay: "Array( ,255)"
        else if (element.vt() == VT_BSTR)
            out += StringLiteral(element.rawString()); // quotes doubled, so the script still replays
        else
            out += element.toDisplayText();
        if (i + 1 < n)
            out += QStringLiteral(" ,");
    }
    return out + QLatin1Char(')');
}
