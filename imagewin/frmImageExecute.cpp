// The image window's execution: Execute once or repeated, the Video commands on the controller, the
// result layout, and the buttons around them.
#include "core/FrameLink.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "imagewin/ResultLayouts.h"
#include "imagewin/ResultTexts.h"
#include "imagewin/VideoCommands.h"
#include "imagewin/frmImage.h"
#include "platform/Services.h"
#include "platform/TickCount.h"
#include "propgrid/FlexGrid.h"
#include "tools/frmHistogram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

const QString kSucceeded = QStringLiteral("Succeeded.");

// The region of interest kept with a result when none is in force.
Variant noRegion() {
    const Variant zero(qint32(0));
    return Variant(VariantArray::fromList(VT_VARIANT, {zero, zero, zero, zero}));
}

// A result or parameter row that must be there: using a missing one fails as the use of nothing does.
std::shared_ptr<clsPropertyGridItem> requireRow(const std::shared_ptr<clsPropertyGridItems> &rows,
                                                qint32 position, const QString &what) {
    std::shared_ptr<clsPropertyGridItem> row = rows ? rows->Item(Variant(position)) : nullptr;
    if (!row)
        throw AutomationError(ErrNo::SubscriptOutOfRange,
                              QStringLiteral("The %1 has no row %2").arg(what).arg(position));
    return row;
}

} // namespace

void frmImage::connectExecution() {
    connect(cmdExec, &QPushButton::clicked, this, &frmImage::cmdExec_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmImage::cmdCancel_Click);
    connect(chkRepeat, &QCheckBox::clicked, this, &frmImage::chkRepeat_Click);
    connect(cmdCopyParam, &QPushButton::clicked, this, &frmImage::cmdCopyParam_Click);
    connect(cmdCopy, &QPushButton::clicked, this, &frmImage::cmdCopy_Click);
    connect(cmdClear, &QPushButton::clicked, this, &frmImage::cmdClear_Click);
    connect(upgResult, &uctlPropertyGrid::FormatText, this, &frmImage::upgResult_FormatText);
    connect(upgResult, &uctlPropertyGrid::MouseMove, this, &frmImage::upgResult_MouseMove);
}

FormSource frmImage::formSource() {
    return FormSource{upgParameter->Items(), &m_colCommands, m_lID};
}

void frmImage::setResultLabel(const QString &text, const QColor &colour) {
    QPalette p = lblResult->palette();
    p.setColor(QPalette::WindowText, colour);
    lblResult->setPalette(p);
    lblResult->setText(text);
}

// --- Execute -------------------------------------------------------------------------------------------

void frmImage::cmdExec_Click() {
    // A value still open in the grid's editor is what the user means to run with.
    PassOver([&] { upgParameter->EditControlHide(true, false); });
    Execute();
}

void frmImage::Execute() {
    // A tick that arrives while a box or dialog of this execution is open must not start another.
    if (m_executing)
        return;
    const QScopedValueRollback<bool> executing(m_executing, true);
    try {
        if (!RemoteModeAllows()) {
            // One box, not one per tick: a refused repetition ends as Cancel ends it.
            if (m_bRepeat)
                cmdCancel_Click();
            return;
        }
        const int tab = selectedTab();
        const QString name = cmbExeCmd[size_t(tab)]->currentText();
        const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
        if (chkRepeat->isChecked()) {
            cmdExec->setEnabled(false);
            cmdCancel->setEnabled(true);
            EnableCommandSelect(false);
            m_bRepeat = true;
        }
        const quint32 start = GetTickCount();
        setResultLabel(ResStr(Variant(qint32(2034))), palette().color(QPalette::ButtonText));
        if (tab == 13) {
            ExecuteControllerCommand(m_lCmdCode, name, quoted);
        } else {
            const Variant parameter = FormParameter(m_lCmdCode, formSource());
            QString call = m_strLogPrefix + QStringLiteral(".Execute(") + quoted;
            QString scriptArg;
            if (parameter.isArray()) {
                call += QStringLiteral(", ") + g_oLogMsg->Variant2Log(parameter);
                scriptArg = g_oScriptGen->Variant2Script(parameter);
            } else if (!parameter.isEmpty()) {
                call += QStringLiteral(", ") + parameter.toDisplayText();
                scriptArg = parameter.vt() == VT_BSTR ? clsScriptGen::StringLiteral(parameter.rawString())
                                                      : parameter.toDisplayText();
            }
            g_oLogMsg->WriteLogMsg(call + QLatin1Char(')'));
            if (!m_bRepeat)
                RecordScript(m_strImgName + QLatin1Char('.') + name, 5, scriptArg, QStringLiteral("x"), true);
            const Variant result = m_ImageFile->Execute(name, parameter);
            ShowCommandResult(m_lCmdCode, result);
            const Variant last = m_ImageFile->Execute(QStringLiteral("GetLastResult"));
            m_dateLastResults = last.array().get({1}).toDate();
            g_oLogMsg->WriteLogMsg(kSucceeded);
        }
        const quint32 elapsed = GetElapsedTicks(start, GetTickCount());
        lblResult->setText(ResStrFormat(Variant(qint32(2129)), {Variant(elapsed)}));
        upgResult->Refresh();
    } catch (...) {
        g_oLogMsg->WriteErrorLogMsg();
        setResultLabel(ResStr(Variant(qint32(2128))), Qt::red);
    }
}

void frmImage::ExecuteControllerCommand(qint32 lCmdCode, const QString &strCmd, const QString &strQuotedCmd) {
    const VideoCommand *video = FindVideoCommand(lCmdCode);
    if (!video)
        throw AutomationError(ErrNo::InvalidProcedureCall,
                              QStringLiteral("%1 is no command of the controller").arg(strCmd));
    const Variant parameter = FormParameter(lCmdCode, formSource());
    // The commands that take the ID alone log no parameter at all.
    if (parameter.isArray())
        g_oLogMsg->WriteLogMsg(QStringLiteral("Controller.Execute(") + strQuotedCmd + QStringLiteral(", ") +
                               g_oLogMsg->Variant2Log(parameter) + QLatin1Char(')'));
    else
        g_oLogMsg->WriteLogMsg(QStringLiteral("Controller.Execute(") + strQuotedCmd + QLatin1Char(')'));
    const QString scriptArg =
        parameter.isArray() ? g_oScriptGen->Variant2Script(parameter) : parameter.toDisplayText();
    // Recorded also while repeating, unlike the file commands.
    RecordScript(QStringLiteral("ipr.") + strCmd, video->scriptStyle, scriptArg,
                 video->scriptStyle == 2 ? QStringLiteral("x") : QString(), true);
    const Variant answer = g_oIpr->Execute(strCmd, parameter);
    const auto rows = upgResult->Items();
    switch (video->answer) {
    case VideoCommand::IntoRow0:
        requireRow(rows, 0, QStringLiteral("result of ") + strCmd)->setValue(answer);
        if (video->copyTo)
            requireRow(m_colCommands.Item(video->copyTo)->Params, 0, QStringLiteral("Set command"))
                ->setValue(answer);
        break;
    case VideoCommand::ElementsIntoRows: {
        const VariantArray &elements = answer.array();
        for (qint32 i = 0; i < qint32(elements.size()); ++i)
            requireRow(rows, i, QStringLiteral("result of ") + strCmd)->setValue(elements.at(i));
        break;
    }
    case VideoCommand::DisplayTextIntoRow0:
        requireRow(rows, 0, QStringLiteral("result of ") + strCmd)->setValue(Variant(VariantToText(answer)));
        break;
    case VideoCommand::NoAnswer:
        break;
    }
    g_oLogMsg->WriteLogMsg(kSucceeded);
    ShowCommandResult(lCmdCode, answer);
}

// --- Result --------------------------------------------------------------------------------------------

void frmImage::ShowCommandResult(qint32 lCmdCode, const Variant &vntResult) {
    const auto record = m_colCommands.Item(lCmdCode);
    record->Result = vntResult;
    const Variant roi = m_ImageFile->Execute(QStringLiteral("GetROI"));
    record->ExecROI = roi.isEmpty() ? noRegion() : roi;
    const qint32 remembered = upgResult->row();
    LayoutContext context;
    context.commands = &m_colCommands;
    context.parameterValue = [this](qint32 position) {
        return requireRow(upgParameter->Items(), position, QStringLiteral("parameter grid"))->Value();
    };
    context.fileHelp = [this] { return m_ImageFile->Help(); };
    context.setHelpString = [this](const QString &help) {
        FrameLink *frame = Frame();
        if (!frame)
            throw AutomationError(ErrNo::ObjectNotSet, QStringLiteral("No frame shows the image tree"));
        frame->SetHelpString(m_lID, help);
    };
    const LayoutOutcome outcome = LayOutResult(lCmdCode, vntResult, context);
    if (outcome.rebuilt)
        upgResult->setItems(record->Returns);
    // A close by hand hides the sub-window that holds the histogram, not the histogram itself.
    if (outcome.histogram && m_frmHistogram && !m_frmHistogram->isHidden() &&
        !m_frmHistogram->frameWidget()->isHidden()) {
        try {
            m_frmHistogram->DrawGraph(vntResult);
        } catch (...) {
            // The histogram window keeps its old graph; the result is still shown.
        }
    }
    if (chkDrawResult->isChecked()) {
        // The next tick reloads the picture with the drawing of the row made current here.
        m_dateLastModify = 0;
        upgResult->setRow(remembered == 0 ? 1 : remembered);
    }
    // A list result puts the window on the main screen anew, as its drawing when it has one.
    if (upgResult->GridControl()->rows() > 1 && !chkRepeat->isChecked() && chkToMain->isChecked() &&
        chkDrawResult->isChecked())
        chkToMain_Click();
}

void frmImage::SetParameterValues(qint32 lCmdCode, const Variant &vntValues) {
    const auto rows = upgParameter->Items();
    if (rows && WriteParameterValues(lCmdCode, vntValues, *rows))
        PassOver([&] { upgParameter->Refresh(); });
}

void frmImage::upgResult_FormatText(ItemPtr &PropertyItem, QString &Text) {
    if (!PropertyItem)
        return;
    try {
        if (std::optional<QString> text = ResultRowText(m_lCmdCode, *PropertyItem))
            Text = *text;
    } catch (...) {
        // Inside an execution the bad result is its failure; drawn anywhere else the row keeps its
        // default text.
        if (m_executing)
            throw;
    }
}

void frmImage::upgResult_MouseMove() {
    FlexGrid *grid = upgResult->GridControl();
    QString tip;
    if (grid->rows() > 0) {
        const int r = grid->mouseRow();
        const int c = grid->mouseCol();
        if (r >= 0 && r < grid->rows() && c >= 0 && c < FlexGrid::cols())
            tip = grid->textMatrix(r, c);
    }
    grid->setToolTip(tip);
}

// --- Buttons -------------------------------------------------------------------------------------------

void frmImage::cmdCancel_Click() {
    cmdExec->setEnabled(true);
    cmdCancel->setEnabled(false);
    chkRepeat->setChecked(false);
    m_bRepeat = false;
    EnableCommandSelect(true);
}

void frmImage::chkRepeat_Click() {
    if (!chkRepeat->isChecked())
        cmdCancel_Click();
}

void frmImage::cmdCopyParam_Click() {
    PassOver([&] { upgParameter->EditControlHide(true, false); });
    try {
        const QString text =
            CallText(m_lCmdCode, cmbExeCmd[size_t(selectedTab())]->currentText(), formSource());
        // Cleared only once the text is whole, so a failed copy leaves the clipboard as it was.
        Services::clipboard().clear();
        Services::clipboard().setText(text);
    } catch (...) {
        g_oLogMsg->WriteErrorLogMsg();
    }
}

void frmImage::cmdCopy_Click() {
    QString text;
    if (const auto rows = upgResult->Items()) {
        for (const auto &row : rows->NewEnum())
            text += row->Caption() + QStringLiteral(", ") + row->Text() + QStringLiteral("\r\n");
    }
    Services::clipboard().clear();
    Services::clipboard().setText(text);
}

void frmImage::cmdClear_Click() {
    if (const auto rows = upgResult->Items()) {
        for (const auto &row : rows->NewEnum()) {
            PassOver([&] { row->setValue(Variant(QString())); });
            row->setTag(Variant());
        }
    }
    PassOver([&] { upgResult->Refresh(); });
}
