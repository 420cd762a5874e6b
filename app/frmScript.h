#pragma once

#include "core/Forms.h"

#include <QWidget>

class QPlainTextEdit;

// Shows the recorded script, read-only, as a child window of the frame. Closing it by hand only hides
// it; Close All and the frame's closing unload it.
class frmScript : public QWidget, public Form {
    Q_OBJECT
public:
    explicit frmScript(QWidget *parent = nullptr);

    QPlainTextEdit *txtScript;
    // Replaces the whole text (the recorder's script, with CR LF line ends).
    void setScript(const QString &text);
    // Adds recorded items (CR LF line ends) at the end of the shown script, before its "End Sub".
    void appendToBody(const QString &items);
    QString script() const;

    bool QueryUnload(UnloadMode mode) override;

signals:
    // A right click asks the frame for its Script menu at that place.
    void scriptMenuRequested(const QPoint &globalPos);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
