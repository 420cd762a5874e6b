/*
 * Runs a tool window where the user picks a triangulation command, edits its parameters in a
 * property grid, executes it once or repeatedly, and reads back X, Y and Z. Load adds one command
 * object per list entry to the global ipr. It also builds one parameter set per command, keyed by
 * the list position as text, and choosing a command shows that set in the grid. Execute copies the
 * grid values into an array, sets them on the command, runs it and writes three result elements,
 * logging and recording each step. A 100 ms timer drives repeat runs until Cancel, and unloading
 * clears the commands.
 */
#include "robot/frmTriangulation.h"

#include "core/FrameLink.h"
#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"
#include "propgrid/CustomEditors.h"
#include "propgrid/uctlPropertyGrid.h"
#include "robot/TriangulationSets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// This log line is written after each step that finished without an exception.
const QString kSucceeded = QStringLiteral("Succeeded.");

// Wraps a command name in double quotes for log and script lines.
QString quoted(const QString &name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Every command of "ipr" goes; only this tool adds commands there.
void clearCommands() {
    // Without ipr this throws ObjectNotSet instead of clearing.
    if (!g_oIpr)
        throw AutomationError(ErrNo::ObjectNotSet);
    g_oIpr->Commands()->Clear();
}

// Element i of a command's result as the result boxes show it.
QString resultText(const Variant &result, qint32 i) {
    // Reads element i of the result's array as text; an index the array lacks throws.
    return result.array().get({i}).toBstr();
}

} // namespace

// Builds the controls disabled; Load enables both frames only after every command and parameter
// set has been made.
frmTriangulation::frmTriangulation(QWidget *parent)
    : QWidget(parent), Form(this, QStringLiteral("frmTriangulation")) {
    setWindowTitle(QStringLiteral("Triangulation#17000"));
    // The window is designed at a fixed inner size.
    setFixedSize(twipsToPx(5070), twipsToPx(4770));

    fraExec = new QGroupBox(this);
    fraExec->setGeometry(twipsToPx(QRect(120, 60, 4845, 3855)));
    fraExec->setEnabled(false);
    lblExec[0] = new QLabel(QStringLiteral("Command :#17005"), fraExec);
    lblExec[0]->setGeometry(twipsToPx(QRect(180, 300, 870, 255)));
    cmbExeCmd = new QComboBox(fraExec);
    cmbExeCmd->setGeometry(twipsToPx(QRect(1110, 240, 3555, 300)));
    // The list order follows triangulation::Commands, so one list position indexes m_oCmd,
    // m_strCmdVar and the parameter sets alike.
    for (const triangulation::Command &command : triangulation::Commands())
        cmbExeCmd->addItem(QString::fromLatin1(command.name));
    // Nothing is chosen until the load has finished.
    cmbExeCmd->setCurrentIndex(-1);
    lblExec[1] = new QLabel(QStringLiteral("Parameter :#17004"), fraExec);
    lblExec[1]->setGeometry(twipsToPx(QRect(180, 690, 1140, 255)));
    upgParameter = new uctlPropertyGrid(fraExec);
    upgParameter->setGeometry(twipsToPx(QRect(180, 960, 4485, 2355)));
    upgParameter->setHelpFrameSize(0);
    upgParameter->setNameColumSize(1700);
    chkRepeat = new QCheckBox(QStringLiteral("Repeat#17001"), fraExec);
    chkRepeat->setGeometry(twipsToPx(QRect(1140, 3420, 915, 270)));
    cmdExec = new QPushButton(QStringLiteral("Execute#17003"), fraExec);
    cmdExec->setGeometry(twipsToPx(QRect(2190, 3390, 1215, 345)));
    cmdCancel = new QPushButton(QStringLiteral("Cancel#17002"), fraExec);
    cmdCancel->setGeometry(twipsToPx(QRect(3480, 3390, 1215, 345)));
    cmdCancel->setEnabled(false);

    fraRes = new QGroupBox(QStringLiteral("Result#17006"), this);
    fraRes->setGeometry(twipsToPx(QRect(120, 3960, 4845, 705)));
    fraRes->setEnabled(false);
    // Each label's width runs to 30 twips short of its box; for X, 690 - 300 - 30 = 360.
    const char *const resultCaptions[3] = {"X :#17008", "Y :#17009", "Z :#17007"};
    const int labelLeft[3] = {300, 1800, 3240};
    const int boxLeft[3] = {690, 2160, 3600};
    for (size_t i = 0; i < 3; ++i) {
        lblRes[i] = new QLabel(QString::fromLatin1(resultCaptions[i]), fraRes);
        lblRes[i]->setGeometry(twipsToPx(QRect(labelLeft[i], 300, boxLeft[i] - labelLeft[i] - 30, 255)));
        txtRes[i] = new QLineEdit(fraRes);
        txtRes[i]->setGeometry(twipsToPx(QRect(boxLeft[i], 270, 975, 270)));
        txtRes[i]->setReadOnly(true);
        txtRes[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The read-only result boxes take the button colour as their background.
        QPalette grey = txtRes[i]->palette();
        grey.setColor(QPalette::Base, palette().color(QPalette::Button));
        txtRes[i]->setPalette(grey);
    }

    timRefresh = new QTimer(this);
    // Each tick runs Execute again while m_bRepeat holds.
    timRefresh->setInterval(100);

    // Ignores -1, which the constructor sets, so only a real choice loads a parameter set.
    connect(cmbExeCmd, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            cmbExeCmd_Click();
    });
    connect(upgParameter, &uctlPropertyGrid::CustomEditClick, this,
            &frmTriangulation::upgParameter_CustomEditClick);
    connect(cmdExec, &QPushButton::clicked, this, &frmTriangulation::cmdExec_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTriangulation::cmdCancel_Click);
    connect(timRefresh, &QTimer::timeout, this, &frmTriangulation::timRefresh_Timer);
}

frmTriangulation::~frmTriangulation() = default;

// --- Opening and closing -------------------------------------------------------------------------------

void frmTriangulation::Load() {
    try {
        // A fixed border: the sub-window that holds the tool keeps the size that holds it.
        if (QWidget *outer = frameWidget(); outer && outer != this) {
            outer->adjustSize();
            outer->setFixedSize(outer->size());
        }
        LocalizeForm(this, Variant(QString()));
        fitTexts();
        const FrameLink *frame = Frame();
        // The template ID is one past the frame's highest image database entry, or 1 without a
        // frame; a maximum of 7 gives 8, and every parameter set gets it.
        m_lTemplateID = (frame ? frame->ImgDbMax() : 0) + 1;
        m_strLogPrefix = QStringLiteral("Command(");
        const auto commands = triangulation::Commands();
        // m_strCmdVar must hold no more entries than Commands(); each entry is the script variable
        // its command is recorded under.
        for (size_t p = 0; p < m_strCmdVar.size(); ++p)
            m_strCmdVar[p] = QString::fromLatin1(commands[p].scriptVar);
        m_colParamItems.clear();

        // For each list entry, logs and records a reuse-or-add branch, then adds the command to
        // ipr. A missing ipr throws before the first add, and Load then only logs the error.
        for (int p = 0; p < cmbExeCmd->count(); ++p) {
            const QString name = cmbExeCmd->itemText(p);
            const QString object = QStringLiteral("Set ") + m_strCmdVar[size_t(p)];
            g_oLogMsg->WriteLogMsg(QStringLiteral("AddCommand(") + quoted(name) + QLatin1Char(')'));
            RecordScript(QStringLiteral("If ipr.Commands.IsMember(") + quoted(name) +
                             QStringLiteral(") Then"),
                         6, QString(), QString(), false);
            RecordScript(QStringLiteral("ipr.Commands"), 2, quoted(name), object, false);
            RecordScript(QStringLiteral("Else "), 6, QString(), QString(), false);
            RecordScript(QStringLiteral("ipr.AddCommand"), 2, quoted(name), object, true);
            if (!g_oIpr)
                throw AutomationError(ErrNo::ObjectNotSet);
            m_oCmd[size_t(p)] = g_oIpr->AddCommand(name, QString());
            g_oLogMsg->WriteLogMsg(kSucceeded);
        }

        // Sets are keyed by position as text ("0", "1" and so on), which is what
        // ShowCommandParameters looks up.
        for (size_t p = 0; p < commands.size(); ++p)
            m_colParamItems.insert(QString::number(p),
                                   triangulation::BuildParameterSet(commands[p], m_lTemplateID));

        fraExec->setEnabled(true);
        fraRes->setEnabled(true);
        // setCurrentIndex(0) emits no change when 0 is already current, so in that case the
        // parameters are shown directly.
        if (cmbExeCmd->currentIndex() == 0)
            cmbExeCmd_Click();
        else
            cmbExeCmd->setCurrentIndex(0);
    } catch (...) {
        // The frames stay disabled: nothing can run until the window is closed.
        g_oLogMsg->WriteErrorLogMsg();
    }
}

// Stops repeat runs first. A close that does not come from the window's own menu clears the
// commands quietly through PassOver, while a menu close logs and records the clear. Either way the
// unload goes ahead.
bool frmTriangulation::QueryUnload(UnloadMode mode) {
    timRefresh->stop();
    if (mode != vbFormControlMenu) {
        PassOver([] { clearCommands(); });
        return true;
    }
    try {
        g_oLogMsg->WriteLogMsg(QStringLiteral(".Commands.Clear()"));
        RecordScript(QStringLiteral("ipr.Commands.Clear"), 3, QString(), QString(), true);
        clearCommands();
        g_oLogMsg->WriteLogMsg(kSucceeded);
    } catch (...) {
        // The window closes all the same; the refusal is one error line.
        g_oLogMsg->WriteErrorLogMsg();
    }
    return true;
}

// Drops the command handles and the repeat state, so no timer tick can run a removed command.
void frmTriangulation::FormUnload() {
    timRefresh->stop();
    m_bRepeat = false;
    for (auto &command : m_oCmd)
        command.reset();
}

// The window closes only when closedByUser() holds; any other close request is ignored.
void frmTriangulation::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

// Widens captions that are too narrow for their localized text; geometry here is only grown or
// moved, never shrunk.
void frmTriangulation::fitTexts() {
    const int gap = twipsToPx(60);
    auto widenLabel = [](QLabel *label) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) +
                           label->contentsMargins().left() + label->contentsMargins().right();
        if (needed > label->width())
            label->resize(needed, label->height());
    };
    widenLabel(lblExec[0]);
    widenLabel(lblExec[1]);
    for (QLabel *label : lblRes)
        widenLabel(label);
    // The command list gives way to its caption and keeps its right edge.
    const QRect list = cmbExeCmd->geometry();
    // right()+1 is the first pixel after the label. A caption at 12 that is 70 wide ends at 81, so
    // with a 4 px gap the list starts at 86 if it started further left.
    const int listLeft = lblExec[0]->geometry().right() + 1 + gap;
    if (listLeft > list.left())
        cmbExeCmd->setGeometry(QRect(QPoint(listLeft, list.top()), list.bottomRight()));
    // Repeat grows to its text and moves left where Execute stands in its way.
    const int repeatWidth = qMax(chkRepeat->width(), chkRepeat->sizeHint().width());
    // With Execute at 146, a gap of 4 and a width of 70, the bound is 72, so a box at 76 moves to
    // 72 and one at 60 stays.
    const int repeatLeft = qMin(chkRepeat->x(), cmdExec->x() - gap - repeatWidth);
    chkRepeat->setGeometry(repeatLeft, chkRepeat->y(), repeatWidth, chkRepeat->height());
}

// --- Command choice and custom editors ---------------------------------------------------------------

void frmTriangulation::cmbExeCmd_Click() {
    ShowCommandParameters();
}

void frmTriangulation::ShowCommandParameters() {
    // Showing a set never stops the window; a set that is missing (a failed load) shows nothing.
    PassOver([this] { upgParameter->Clear(); });
    PassOver([this] {
        // Index -1 looks up "-1", which no set has, so nothing is shown then.
        const auto set = m_colParamItems.value(QString::number(cmbExeCmd->currentIndex()));
        if (!set)
            throw AutomationError(ErrNo::InvalidProcedureCall);
        upgParameter->setItems(set);
        upgParameter->Refresh();
    });
}

// The first element of the selected row's contents picks the custom editor; any other kind leaves
// Commit and NewString untouched. A cancelled dialog is not logged.
void frmTriangulation::upgParameter_CustomEditClick(bool &Commit, QString &NewString) {
    try {
        const auto row = upgParameter->SelectedItem();
        if (!row)
            throw AutomationError(ErrNo::ObjectNotSet);
        switch (row->Contents().array().at(0).toI4()) {
        case ceXmlFile:
            EditXmlFileItem(dlgCommon, *row, Commit, NewString);
            break;
        case ceSlider:
            EditSliderItem(upgParameter, this, *row, Commit, NewString);
            break;
        default:
            break;
        }
    } catch (...) {
        const AutomationError e = currentAutomationError();
        if (e.number() != ErrNo::DialogCancelled)
            g_oLogMsg->WriteErrorLogMsg(e);
    }
}

// --- Execution -----------------------------------------------------------------------------------------

void frmTriangulation::cmdExec_Click() {
    // A value still open in the grid's editor is what the user means to run with.
    PassOver([this] { upgParameter->EditControlHide(true, false); });
    Execute();
}

// Returns the buttons to single-run state and unchecks Repeat, so the next Execute click runs once
// unless Repeat is checked again.
void frmTriangulation::cmdCancel_Click() {
    timRefresh->stop();
    cmdExec->setEnabled(true);
    cmdCancel->setEnabled(false);
    chkRepeat->setChecked(false);
    m_bRepeat = false;
}

void frmTriangulation::timRefresh_Timer() {
    if (m_bRepeat)
        Execute();
}

void frmTriangulation::Execute() {
    // A call that arrives while a run is under way returns at once; the rollback clears the flag
    // on every exit, a throw included.
    if (m_executing)
        return;
    const QScopedValueRollback<bool> executing(m_executing, true);
    try {
        // An absent or out-of-range choice throws before any control or timer changes.
        const int p = cmbExeCmd->currentIndex();
        if (p < 0 || p >= int(m_oCmd.size()))
            throw AutomationError(ErrNo::SubscriptOutOfRange);
        const QString name = cmbExeCmd->currentText();
        const QString var = m_strCmdVar[size_t(p)];
        const std::shared_ptr<OzarCommand> command = m_oCmd[size_t(p)];
        // A checked Repeat switches to repeat mode on every run, but the timer is started only
        // once.
        if (chkRepeat->isChecked()) {
            cmdExec->setEnabled(false);
            cmdCancel->setEnabled(true);
            m_bRepeat = true;
            if (!timRefresh->isActive())
                timRefresh->start();
        }

        const auto items = upgParameter->Items();
        // The parameter count comes from the command's rows, not from the grid; a grid with fewer
        // items throws ObjectNotSet at the first missing one.
        const qsizetype count = triangulation::Commands()[size_t(p)].rows.size();
        VariantArray parameters(VT_VARIANT, qint32(count));
        for (qsizetype k = 0; k < count; ++k) {
            const auto item = items ? items->Item(Variant(qint32(k))) : nullptr;
            if (!item)
                throw AutomationError(ErrNo::ObjectNotSet);
            parameters.set(k, item->Value());
        }
        // Wrapped once and used for the log, the script line and the command, so all three carry
        // the same values.
        const Variant parameterArray(parameters);
        const QString call = m_strLogPrefix + quoted(name);

        g_oLogMsg->WriteLogMsg(call + QStringLiteral(").put_Parameters(") +
                               g_oLogMsg->Variant2Log(parameterArray) + QLatin1Char(')'));
        RecordScript(var + QStringLiteral(".Parameters"), 0, g_oScriptGen->Variant2Script(parameterArray),
                     QString(), true);
        // A missing command fails only after its parameters have been logged and recorded.
        if (!command)
            throw AutomationError(ErrNo::ObjectNotSet);
        command->SetParameters(parameterArray);

        g_oLogMsg->WriteLogMsg(call + QStringLiteral(").Execute(0)"));
        RecordScript(var + QStringLiteral(".Execute"), 3, QStringLiteral("0"), QString(), true);
        command->Execute(Variant(qint16(0)));

        g_oLogMsg->WriteLogMsg(call + QStringLiteral(").get_Result()"));
        RecordScript(var + QStringLiteral(".Result"), 1, QString(), QStringLiteral("x"), true);
        const Variant result = command->Result();
        g_oLogMsg->WriteLogMsg(kSucceeded);

        // A short result fills the boxes it has and fails at the first it lacks.
        for (qint32 i = 0; i < 3; ++i)
            txtRes[size_t(i)]->setText(resultText(result, i));
    } catch (...) {
        // Any failure, including a short result, becomes one error log line. Repeat mode stays on,
        // so the next tick tries again.
        g_oLogMsg->WriteErrorLogMsg();
    }
}
