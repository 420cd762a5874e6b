#include "app/frmScript.h"

#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

frmScript::frmScript(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmScript")) {
    setWindowTitle(QStringLiteral("Script Viewer#15000"));
    txtScript = new QPlainTextEdit(this);
    txtScript->setReadOnly(true);
    txtScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtScript->setContextMenuPolicy(Qt::NoContextMenu);
    // Statements indented by a tab read as in an editor: four characters, not the widget's 80 pixels.
    txtScript->setTabStopDistance(4 * txtScript->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    txtScript->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtScript);
    LocalizeForm(this);
    resize(twipsToPx(7000), twipsToPx(3500));
}

void frmScript::setScript(const QString &text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtScript->setPlainText(shown);
}

void frmScript::appendToBody(const QString &items) {
    if (items.isEmpty())
        return;
    QString shown = items;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The text ends in "End Sub" and a line end: the items go just before them, and only they are laid
    // out, however long the script already is.
    static const int footer = int(QStringLiteral("End Sub\n").size());
    QTextCursor cursor(txtScript->document());
    cursor.setPosition(qMax(0, txtScript->document()->characterCount() - 1 - footer));
    cursor.insertText(shown);
}

QString frmScript::script() const {
    return txtScript->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

bool frmScript::QueryUnload(UnloadMode mode) {
    if (mode == vbFormControlMenu) {
        // Closed by hand: hidden, so its place and size stay for the next showing.
        frameWidget()->hide();
        return false;
    }
    return true;
}

void frmScript::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

bool frmScript::eventFilter(QObject *watched, QEvent *event) {
    if (watched == txtScript->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            g_oEditTarget = txtScript;
            txtScript->setFocus();
            emit scriptMenuRequested(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
