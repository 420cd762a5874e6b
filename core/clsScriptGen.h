#pragma once

#include "platform/Variant.h"

#include <QString>

// Records provider calls as a replayable script of the middleware's script manager.
class clsScriptGen {
public:
    void RecStart();
    void RecPause();
    void RecStop();
    void Clear();
    // "Sub Main" CR LF CR LF, the body, "End Sub" CR LF.
    QString ScriptText() const;
    // The recorded items alone; it only grows until the next clear.
    const QString &Body() const { return m_body; }
    // Counts the clears of the body, so a viewer knows whether what it shows is still a prefix.
    quint64 Clears() const { return m_clears; }
    // 0 stopped, 1 recording, 2 paused.
    qint32 RecMode() const { return m_mode; }
    // Appends one item of style 0 to 6 while recording; false otherwise.
    bool WriteScript(const QString &strCode, qint32 lStyle, const QString &strArg, const QString &strReturn,
                     bool bCrLf);
    // The array literal of an array value: Array(1 ,"a" ,Array(2 ,3) ,Empty). Raises for a value that is
    // no array or an element without a text form.
    QString Variant2Script(const Variant &vntVal) const;

    // A string literal of the script: the text in double quotes, embedded quotes doubled.
    static QString StringLiteral(const QString &text);

private:
    qint32 m_mode = 0;
    QString m_body;
    quint64 m_clears = 0;
    bool m_lineEnded = true;
};
