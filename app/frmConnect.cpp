/*
 * Runs the start-up connection dialog: Load copies the settings record g_Settings into the
 * controls, the click handlers keep what is enabled and editable consistent with the chosen mode,
 * and OK writes both the result members and g_Settings before closing. Each Load step runs through
 * loadStep, so a bad stored value shows its error while the remaining steps still run. The Local
 * option enables the database check box, and that box in turn governs the path box and its browse
 * button. The Remote option enables only the address control. Cancel, Esc and a close from outside
 * all end in cmdCancel_Click with a rejected result.
 */
#include "app/frmConnect.h"

#include "core/modMain.h"
#include "core/modSettings.h"
#include "core/uctIPAddressCtrl.h"
#include "platform/AutomationError.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {

// Places in twips, as the window was designed; 15 twips make a pixel.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Shows one failed step of the load and lets the next run.
template<typename Step>
void loadStep(Step step) {
    try {
        step();
    } catch (...) {
        ShowStepError(currentAutomationError());
    }
}

} // namespace

frmConnect::frmConnect(QWidget *parent) : QDialog(parent), Form(this, QStringLiteral("frmConnect")) {
    setWindowTitle(QStringLiteral("Visbench Selector"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(twips(0, 0, 7245, 2670).size());

    fraSelector = new QFrame(this);
    fraSelector->setGeometry(twips(120, 0, 6975, 2055));
    optSelecter[0] = new QRadioButton(QStringLiteral("Local"), fraSelector);
    // The radio buttons were designed 180 twips high, which is 12 pixels. They are grown by 3
    // pixels above and below, to 18 pixels.
    optSelecter[0]->setGeometry(twips(180, 300, 2415, 180).adjusted(0, -3, 0, 3));
    chkEnabledOpt = new QCheckBox(QStringLiteral("Database File : "), fraSelector);
    chkEnabledOpt->setGeometry(twips(600, 680, 1455, 255));
    txtPath = new QLineEdit(fraSelector);
    txtPath->setGeometry(twips(2160, 650, 4305, 315));
    cmdDialog = new QPushButton(QStringLiteral("..."), fraSelector);
    cmdDialog->setGeometry(twips(6480, 650, 285, 315));
    // The browse button starts disabled. It is enabled only by chkEnabledOpt_Click when the box is
    // fully ticked.
    cmdDialog->setEnabled(false);
    optSelecter[1] = new QRadioButton(QStringLiteral("Remote (ZT8)"), fraSelector);
    optSelecter[1]->setGeometry(twips(180, 1200, 2415, 180).adjusted(0, -3, 0, 3));
    labIPaddress = new QLabel(QStringLiteral("IP Address :"), fraSelector);
    labIPaddress->setGeometry(twips(600, 1550, 1455, 255));
    labIPaddress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    uctIPAddr = new uctIPAddressCtrl(fraSelector);
    uctIPAddr->move(twips(2160, 1520, 2400, 315).topLeft());
    uctIPAddr->SetFont(uctIPAddressCtrl::HostDialogFont());
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twips(4560, 2160, 1215, 345));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setGeometry(twips(5880, 2160, 1215, 345));
    optSelecter[0]->setChecked(true);
    // The check box's text may need more room in this font than the design gave it: the path box
    // then starts later and keeps its right edge.
    const int needed = chkEnabledOpt->x() + chkEnabledOpt->sizeHint().width() + 4;
    if (needed > txtPath->x()) {
        chkEnabledOpt->resize(chkEnabledOpt->sizeHint().width(), chkEnabledOpt->height());
        // For example, a check box at x 40 with a size hint of 130 needs x 174. A path box at 144
        // with width 287 then moves to 174 and shrinks to 257 wide, keeping its right edge at 431.
        txtPath->setGeometry(needed, txtPath->y(), txtPath->x() + txtPath->width() - needed,
                             txtPath->height());
    }

    connect(cmdOK, &QPushButton::clicked, this, &frmConnect::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmConnect::cmdCancel_Click);
    connect(cmdDialog, &QPushButton::clicked, this, &frmConnect::cmdDialog_Click);
    connect(chkEnabledOpt, &QCheckBox::clicked, this, &frmConnect::chkEnabledOpt_Click);
    connect(optSelecter[0], &QRadioButton::clicked, this, [this] { optSelecter_Click(0); });
    connect(optSelecter[1], &QRadioButton::clicked, this, [this] { optSelecter_Click(1); });
}

void frmConnect::Load() {
    // m_bCancel starts true, so any way out other than OK leaves it set. Only cmdOK_Click clears
    // it.
    loadStep([this] { m_bCancel = true; });
    loadStep([this] {
        const QStringList pieces = g_Settings.ZT8IPAddress.split(QLatin1Char('.'));
        if (pieces.size() < 4)
            throw AutomationError(ErrNo::SubscriptOutOfRange);
        quint8 bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = Variant(pieces[i]).toUI1();
        uctIPAddr->SetIPAddress(bytes[0], bytes[1], bytes[2], bytes[3]);
    });
    loadStep([this] {
        optSelecter[g_Settings.Local ? 0 : 1]->setChecked(true);
        // setChecked emits no clicked signal, so the mode handler is called directly to set the
        // enabled states for the stored mode.
        optSelecter_Click(g_Settings.Local ? 0 : 1);
    });
    loadStep([this] {
        // A check box takes 0 unticked, 1 ticked and 2 greyed.
        if (g_Settings.Database < 0 || g_Settings.Database > 2)
            throw AutomationError(ErrNo::InvalidPropertyValue);
        // The box allows the greyed state only when the stored value is 2. A value of 0 or 1
        // therefore never lets the user click the box into grey.
        chkEnabledOpt->setTristate(g_Settings.Database == 2);
        chkEnabledOpt->setCheckState(g_Settings.Database == 1   ? Qt::Checked
                                     : g_Settings.Database == 2 ? Qt::PartiallyChecked
                                                                : Qt::Unchecked);
    });
    loadStep([this] { txtPath->setText(g_Settings.DatabasePath); });
    // The mode handler runs once more, now that the check state is loaded. The step above ran it
    // with the check box's previous state.
    loadStep([this] { optSelecter_Click(optSelecter[0]->isChecked() ? 0 : 1); });
}

// A box that is not editable gets three changes together: it is read-only, it takes no focus, and
// it shows the Button colour. Making it editable again restores the form's Base colour.
void frmConnect::SetTextBoxEditable(QLineEdit *box, bool editable) {
    box->setReadOnly(!editable);
    box->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base,
               editable ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    box->setPalette(p);
}

void frmConnect::optSelecter_Click(int index) {
    if (index == 0) {
        uctIPAddr->setEnabled(false);
        chkEnabledOpt->setEnabled(true);
        // Under Local, the path box and the browse button follow the check box's current state.
        chkEnabledOpt_Click();
    } else {
        uctIPAddr->setEnabled(true);
        chkEnabledOpt->setEnabled(false);
        cmdDialog->setEnabled(false);
        SetTextBoxEditable(txtPath, false);
    }
}

void frmConnect::chkEnabledOpt_Click() {
    // Only a fully ticked box makes the path editable. A greyed box leaves it read-only, although
    // cmdOK_Click still sets m_bFlagMDBFile for it.
    const bool editable = chkEnabledOpt->checkState() == Qt::Checked;
    cmdDialog->setEnabled(editable);
    SetTextBoxEditable(txtPath, editable);
}

void frmConnect::cmdDialog_Click() {
    dlgDatabase.Filter = QStringLiteral("Vexa MDB File (*.mdb)|*.mdb");
    dlgDatabase.CancelError = false;
    dlgDatabase.ShowOpen();
    // An empty FileName after the dialog leaves both the path box and m_strMDBFile unchanged.
    if (!dlgDatabase.FileName.isEmpty()) {
        txtPath->setText(dlgDatabase.FileName);
        m_strMDBFile = txtPath->text();
    }
}

qint32 frmConnect::checkBoxValue() const {
    // Maps the check state back to the stored number, so that Load and cmdOK_Click agree on it:
    // Checked is 1, PartiallyChecked is 2, and anything else is 0.
    switch (chkEnabledOpt->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

QString frmConnect::addressText() const {
    quint8 b[4];
    uctIPAddr->GetIPAddress(b[0], b[1], b[2], b[3]);
    // Joins the four parts returned by the address control with dots, in the same order that Load
    // splits them.
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

void frmConnect::cmdOK_Click() {
    m_bCancel = false;
    m_strMDBFile = txtPath->text();
    // Both a ticked box and a greyed box count as using the database file.
    m_bFlagMDBFile = chkEnabledOpt->checkState() != Qt::Unchecked;
    m_bRemote = optSelecter[1]->isChecked();
    // The address result is filled only in Remote mode. In Local mode it is empty.
    m_strIPAddress = m_bRemote ? addressText() : QString();
    hide();
    // The settings keep the control's address even in Local mode, so the next opening shows it
    // again.
    g_Settings.ZT8IPAddress = addressText();
    g_Settings.Local = optSelecter[0]->isChecked();
    g_Settings.Database = checkBoxValue();
    g_Settings.DatabasePath = txtPath->text();
    done(QDialog::Accepted);
}

void frmConnect::cmdCancel_Click() {
    // Cancel clears only the path result. m_bCancel stays true from Load, and the other results
    // keep their values.
    m_strMDBFile.clear();
    hide();
    done(QDialog::Rejected);
}

// Esc acts as Cancel.
void frmConnect::reject() {
    cmdCancel_Click();
}

void frmConnect::closeEvent(QCloseEvent *event) {
    // The window has no close box; a close from outside counts as Cancel.
    cmdCancel_Click();
    event->accept();
}
