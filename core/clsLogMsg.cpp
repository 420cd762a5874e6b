#include "core/clsLogMsg.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTime>

namespace {
// A message longer than 256 characters keeps its first 256 and gains "...", so a 300-character
// message logs 256 characters plus three dots.
constexpr qsizetype kMaxMessage = 256;
constexpr qint32 kMaxLogIndex = 256;

// Keeps the indices 0 to 256; an array of another lower bound or of several dimensions cannot be
// shrunk so, and the value is then logged as its type alone.
void shrink(VariantArray &array) {
    if (array.dims() != 1 || array.lBound() != 0)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    array.redimPreserve(kMaxLogIndex);
}
} // namespace

clsLogMsg::clsLogMsg() : m_clock([] { return QTime::currentTime(); }) {}

void clsLogMsg::OutputTextBox(QPlainTextEdit *target) {
    m_output = target;
}

QString clsLogMsg::WriteLogMsg(const QString &MSG) {
    if (!m_bEnable)
        return QString();
    QString message = MSG;
    if (message.size() > kMaxMessage)
        message = message.left(kMaxMessage) + QStringLiteral("...");
    // Only the text before the first carriage return is kept, so a multi-line message stays on one
    // numbered line; a message cut for length that holds a CR in its first 256 characters still
    // ends in a single "...".
    const qsizetype cr = message.indexOf(QLatin1Char('\r'));
    if (cr >= 0)
        message = message.left(cr) + QStringLiteral("...");
    // The counter rises only for lines actually written, because disabled logging returns before
    // this point.
    ++m_lineCounter;
    const QString body = QLatin1Char('[') + QString::number(m_lineCounter) + QStringLiteral("] ") +
                         m_clock().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + message;
    if (m_output) {
        // The pane holds one block per line; its text ends in the last line's end, as the lines do.
        QTextCursor cursor(m_output->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(body + QLatin1Char('\n'));
        m_output->setTextCursor(cursor);
        if (QScrollBar *bar = m_output->verticalScrollBar())
            bar->setValue(bar->maximum());
    }
    return body + QStringLiteral("\r\n");
}

QString clsLogMsg::ErrorLineMessage(qint32 number, const QString &description) {
    // Negative numbers show as their 32-bit two's complement, so -1 becomes FFFFFFFF.
    const QString hex = QString::number(quint32(number), 16).toUpper().rightJustified(8, QLatin1Char('0'));
    return QStringLiteral("Failed. (0x") + hex + QStringLiteral(": ") + description + QLatin1Char(')');
}

QString clsLogMsg::WriteErrorLogMsg() {
    if (!m_bEnable)
        return QString();
    return WriteErrorLogMsg(currentAutomationError());
}

QString clsLogMsg::WriteErrorLogMsg(const AutomationError &error) {
    if (!m_bEnable)
        return QString();
    return WriteLogMsg(ErrorLineMessage(error.number(), error.description()));
}

QString clsLogMsg::Variant2Log(const Variant &value) {
    // Works on a copy, so shrinking arrays never changes the caller's value.
    Variant copy = value;
    try {
        if (copy.isArray()) {
            VariantArray &array = copy.array();
            // An array without elements, with bounds or without, has nothing to show.
            if (array.dims() != 1 || array.isEmpty())
                throw AutomationError(ErrNo::InvalidProcedureCall);
            if (array.uBound() > kMaxLogIndex)
                shrink(array);
            for (qsizetype i = 0; i < array.size(); ++i) {
                const Variant element = array.at(i);
                if (!element.isArray())
                    continue;
                // A nested array of variants, or an empty nested array, is not converted; the line
                // shows the outer value's type number instead.
                if (element.vt() == (VT_ARRAY | VT_VARIANT) || element.array().isEmpty())
                    return QString::number(copy.vt()) + QStringLiteral(",???");
                if (element.array().uBound() > kMaxLogIndex) {
                    Variant shrunk = element;
                    shrink(shrunk.array());
                    array.set(i, shrunk);
                }
            }
        }
        if (!m_converter)
            m_converter = std::make_unique<VariantTextConverter>();
        return m_converter->ToText(copy, 0);
    } catch (...) {
        return QString::number(copy.vt()) + QStringLiteral(",???");
    }
}
