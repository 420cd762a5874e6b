#include "tools/TrainingFrontEnd.h"

#include "core/Twips.h"
#include "core/clsLogMsg.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWatchIntervalMs = 500;
// The lower line of the etched separator lies this far below the upper one.
constexpr int kSeparatorGapTwips = 10;
// Room beside a text inside a button's bevel, and before a frame's title.
constexpr int kButtonTextMargin = 6;
constexpr int kFrameTitleMargin = 10;

} // namespace

TrainingFrontEnd::TrainingFrontEnd(QWidget *parent, const QString &formName)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Form(this, formName) {
    timWatch = new QTimer(this);
    timWatch->setObjectName(QStringLiteral("timWatch"));
    timWatch->setInterval(kWatchIntervalMs);
    connect(timWatch, &QTimer::timeout, this, &TrainingFrontEnd::timWatch_Timer);
}

void TrainingFrontEnd::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
}

// --- Layout --------------------------------------------------------------------------------------------

QLabel *TrainingFrontEnd::placeLabel(QWidget *parent, const QString &name, const QString &text,
                                     const QRect &twips, bool rightAligned) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment((rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    label->setGeometry(twipsToPx(twips));
    return label;
}

QLineEdit *TrainingFrontEnd::placeBox(QWidget *parent, const QString &name, const QString &text,
                                      const QRect &twips, bool numeric) {
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    if (numeric)
        box->setAlignment(Qt::AlignRight);
    box->setGeometry(twipsToPx(twips));
    return box;
}

QPushButton *TrainingFrontEnd::placeButton(QWidget *parent, const QString &name, const QString &text,
                                           const QRect &twips) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setGeometry(twipsToPx(twips));
    return button;
}

void TrainingFrontEnd::placeCommandArea(const CommandArea &area) {
    lblCmdLine = placeLabel(this, QStringLiteral("lblCmdLine"), area.labelText, area.label, false);
    txtCmdLine = new QPlainTextEdit(this);
    txtCmdLine->setObjectName(QStringLiteral("txtCmdLine"));
    txtCmdLine->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCmdLine->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control as in every other box: a tab character typed here would reach
    // the started program as part of its command line.
    txtCmdLine->setTabChangesFocus(true);
    txtCmdLine->setGeometry(twipsToPx(area.box));
    cmdRun = placeButton(this, QStringLiteral("cmdRun"), area.runText, area.run);
    cmdRun->setDefault(true);
    cmdCancel = placeButton(this, QStringLiteral("cmdCancel"), area.cancelText, area.cancel);
    m_separatorLeft = twipsToPx(area.separatorLeft);
    m_separatorRight = twipsToPx(area.separatorRight);
    m_separatorTop = twipsToPx(area.separatorTop);
    m_separatorLowerTop = twipsToPx(area.separatorTop + kSeparatorGapTwips);

    connect(cmdRun, &QPushButton::clicked, this, &TrainingFrontEnd::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &TrainingFrontEnd::cmdCancel_Click);
}

void TrainingFrontEnd::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    // An etched line: the button shadow over the window background colour.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(m_separatorLeft, m_separatorTop, m_separatorRight - 1, m_separatorTop);
    painter.setPen(palette().color(QPalette::Base));
    painter.drawLine(m_separatorLeft, m_separatorLowerTop, m_separatorRight - 1, m_separatorLowerTop);
}

namespace {

// The controls laid out on the dialog itself or on one of its frames, not the parts of a control.
QList<QWidget *> placedControls(QWidget *dialog) {
    QList<QWidget *> out;
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (w->parentWidget() == dialog || qobject_cast<QGroupBox *>(w->parentWidget()))
            out.append(w);
    }
    return out;
}

// The width a control's text needs to read whole; 0 for a control without a text of its own.
int neededWidth(const QWidget *w) {
    if (qobject_cast<const QLabel *>(w) || qobject_cast<const QCheckBox *>(w) ||
        qobject_cast<const QRadioButton *>(w))
        return w->sizeHint().width();
    if (const auto *button = qobject_cast<const QPushButton *>(w))
        return button->fontMetrics().horizontalAdvance(button->text()) + kButtonTextMargin;
    if (const auto *frame = qobject_cast<const QGroupBox *>(w))
        return frame->fontMetrics().horizontalAdvance(frame->title()) + kFrameTitleMargin;
    return 0;
}

} // namespace

void TrainingFrontEnd::fitTexts() {
    const QList<QWidget *> controls = placedControls(this);
    double factor = 1.0;
    for (QWidget *w : controls) {
        const int needed = neededWidth(w);
        if (w->width() > 0 && needed > w->width())
            factor = std::max(factor, double(needed + 1) / w->width()); // one pixel for rounding the edges
    }
    if (factor == 1.0)
        return;
    const auto scaled = [factor](int x) { return int(std::lround(x * factor)); };
    for (QWidget *w : controls) {
        const QRect g = w->geometry();
        const int left = scaled(g.left());
        w->setGeometry(left, g.top(), scaled(g.left() + g.width()) - left, g.height());
    }
    m_separatorLeft = scaled(m_separatorLeft);
    m_separatorRight = scaled(m_separatorRight);
    setFixedWidth(scaled(width()));
}

// --- Load and unload -----------------------------------------------------------------------------------

void TrainingFrontEnd::Load() {
    LocalizeForm(this, Variant(QString()));
    fitTexts();
    m_hProcess = 0;
    BuildCmdLine();
}

bool TrainingFrontEnd::QueryUnload(UnloadMode mode) {
    if (mode == vbFormControlMenu) {
        hide();
        return false;
    }
    return true;
}

void TrainingFrontEnd::FormUnload() {
    timWatch->stop();
    if (m_hProcess != 0) {
        const qint64 pid = m_hProcess;
        m_hProcess = 0;
        try {
            Services::launcher().release(pid);
        } catch (...) {
            // The program runs on whatever the launcher says; the window goes all the same.
        }
    }
}

// --- Showing and hiding --------------------------------------------------------------------------------

void TrainingFrontEnd::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (m_hProcess != 0)
        timWatch->start();
}

void TrainingFrontEnd::hideEvent(QHideEvent *event) {
    QDialog::hideEvent(event);
    timWatch->stop();
}

void TrainingFrontEnd::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

void TrainingFrontEnd::cmdCancel_Click() {
    hide();
}

void TrainingFrontEnd::reject() {
    cmdCancel_Click();
}

// --- The command line, Run and the watch ---------------------------------------------------------------

void TrainingFrontEnd::BuildCmdLine() {
    txtCmdLine->setPlainText(composeCmdLine());
}

void TrainingFrontEnd::cmdRun_Click() {
    try {
        LauncherService &launcher = Services::launcher();
        const qint64 pid = launcher.start(txtCmdLine->toPlainText());
        if (!launcher.watch(pid)) {
            // Nothing would ever notice its end, so the dialog is ready for the next run at once.
            setWindowTitle(finishedCaption());
            cmdRun->setEnabled(true);
            return;
        }
        m_hProcess = pid;
        setWindowTitle(runningCaption());
        cmdRun->setEnabled(false);
        timWatch->start();
    } catch (...) {
        ShowCommandError(currentAutomationError());
    }
}

void TrainingFrontEnd::timWatch_Timer() {
    if (m_hProcess == 0)
        return;
    LauncherService &launcher = Services::launcher();
    bool ended = true; // a failed read counts as ended
    try {
        ended = launcher.hasEnded(m_hProcess);
    } catch (...) {
    }
    if (!ended)
        return;
    setWindowTitle(finishedCaption());
    cmdRun->setEnabled(true);
    timWatch->stop();
    const qint64 pid = m_hProcess;
    m_hProcess = 0;
    try {
        launcher.release(pid);
    } catch (...) {
        // The watch is over on this side either way.
    }
}

// --- File and folder choices ---------------------------------------------------------------------------

void TrainingFrontEnd::chooseFile(QLineEdit *box, bool save, const QString &filterEntry) {
    try {
        dlgSettingFile.FileName = box->text();
        dlgSettingFile.Filter = filterEntry + QStringLiteral("|All Files (*.*)|*.*");
        dlgSettingFile.FilterIndex = 0;
        if (save)
            dlgSettingFile.ShowSave();
        else
            dlgSettingFile.ShowOpen();
        // A cancel leaves the file name as it was, so the box and any hand edit of the command stay.
        if (dlgSettingFile.FileName != box->text())
            box->setText(dlgSettingFile.FileName);
    } catch (...) {
        if (g_oLogMsg)
            g_oLogMsg->WriteErrorLogMsg();
    }
}

void TrainingFrontEnd::chooseFolder(QLineEdit *box) {
    try {
        const std::optional<QString> chosen = Services::fileDialog().chooseFolder(this);
        if (!chosen)
            return;
        // The path ends at its first NUL, as a character buffer would hold it.
        const qsizetype end = chosen->indexOf(QChar(u'\0'));
        box->setText(end < 0 ? *chosen : chosen->left(end));
    } catch (...) {
        // The folder choice reports nothing.
    }
}
