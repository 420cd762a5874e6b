#pragma once

#include "platform/AutomationError.h"
#include "platform/Variant.h"
#include "platform/VariantTextConverter.h"

#include <QPointer>
#include <QString>
#include <QTime>

#include <functional>
#include <memory>
#include <optional>

#include <QPlainTextEdit>

// The numbered, time-stamped activity log. Lines go to the frame's log pane.
class clsLogMsg {
public:
    clsLogMsg();

    // Logging on; when off, nothing is counted or shown.
    bool m_bEnable = true;

    void OutputTextBox(QPlainTextEdit *target);
    QPlainTextEdit *outputTextBox() const { return m_output; }

    // Writes "[n] hh:mm:ss MSG" with CR LF and returns it; "" while logging is off.
    QString WriteLogMsg(const QString &MSG);
    // The error line of the error being handled (call it from a catch block), or of the given error.
    QString WriteErrorLogMsg();
    QString WriteErrorLogMsg(const AutomationError &error);
    // The text by which a value shows in a log message; never raises.
    QString Variant2Log(const Variant &value);

    // The message part of an error line: "Failed. (0x00000005: D)".
    static QString ErrorLineMessage(qint32 number, const QString &description);

    // The clock the time stamps come from; tests set a fixed one.
    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }

private:
    QPointer<QPlainTextEdit> m_output;
    qint32 m_lineCounter = 0;
    std::unique_ptr<VariantTextConverter> m_converter;
    std::function<QTime()> m_clock;
};
