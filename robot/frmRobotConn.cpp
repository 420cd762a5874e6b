/*
 * Runs one modal dialog that picks a controller kind, an Ethernet address or a serial port and
 * baud rate, and a range of variable IDs, then connects the global robot controller. Load sets
 * defaults once. Show copies a RobotConnSettings into the controls and ShownSettings reads them
 * back, while m_vntSettings keeps the last confirmed set that Cancel restores. OK checks both
 * range boxes and reconnects only when the connection part changed. Connect and Disconnect record
 * script lines for each change to "rc" and the variable slots, and an event filter keeps the focus
 * in a range box until its text is a number.
 */
#include "robot/frmRobotConn.h"

#include "core/FrameLink.h"
#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "core/uctIPAddressCtrl.h"
#include "platform/AutomationError.h"
#include "platform/Services.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <optional>

namespace {

// The controller is added, looked up and removed under this name, both in the workspace and in the
// recorded script lines.
const QString kController = QStringLiteral("rc");

// The robot variables in their slots, with the script names they are recorded under.
struct RobotVariable {
    const char *name;
    const char *scriptName;
};
// Connect walks g_oRobotVars by slot and reads this table at the same slot, so that container must
// hold no more than these five entries.
constexpr RobotVariable kRobotVariables[5] = {
    {"I[*]", "var_I"}, {"F[*]", "var_F"}, {"D[*]", "var_D"}, {"S[*]", "var_S"}, {"T[*]", "var_T"},
};

// Wraps the text in double quotes for recorded script arguments, so rc becomes "rc".
QString quoted(const QString &text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Returns item 0 of the engine's workspaces; Connect adds the controller there and Disconnect
// removes it from there.
std::shared_ptr<OzarWorkspace> firstWorkspace() {
    return g_oEngine->Workspaces()->Item(Variant(qint32(0)));
}

// Makes a disabled one-entry list at the shared left edge and size of the connection fields, for
// settings the user cannot change.
QComboBox *fixedList(QWidget *parent, const QString &text, int top) {
    auto *list = new QComboBox(parent);
    list->addItem(text);
    list->setGeometry(twipsToPx(2040, top, 2415, 300));
    list->setEnabled(false);
    return list;
}

} // namespace

// Reuses the dialog registered under its form name if there is one. Otherwise it makes the dialog
// on the frame window and runs Load, so the first call also probes the serial ports.
frmRobotConn &frmRobotConn::Instance() {
    if (frmRobotConn *loaded = Loaded())
        return *loaded;
    auto *dialog = new frmRobotConn(FrameWindow());
    dialog->Load();
    return *dialog;
}

frmRobotConn *frmRobotConn::Loaded() {
    // Looks the dialog up by the same name the constructor passes to Form.
    return static_cast<frmRobotConn *>(Forms::Find(QStringLiteral("frmRobotConn")));
}

// Builds every control at fixed twip positions inside three group boxes; Load and Show set values
// and enable states later.
frmRobotConn::frmRobotConn(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Form(this, QStringLiteral("frmRobotConn")) {
    setWindowTitle(QStringLiteral("Torvane Robot Connection#13000"));
    setFixedSize(twipsToPx(4935), twipsToPx(5535));

    frmRCType = new QGroupBox(QStringLiteral("Controller Type#13015"), this);
    frmRCType->setObjectName(QStringLiteral("frmRCType"));
    frmRCType->setGeometry(twipsToPx(90, 90, 4665, 735));
    optRCType[0] = new QRadioButton(QStringLiteral("ZT5, ZT7"), frmRCType);
    optRCType[0]->setGeometry(twipsToPx(360, 240, 1215, 375));
    optRCType[1] = new QRadioButton(QStringLiteral("ZT8"), frmRCType);
    optRCType[1]->setGeometry(twipsToPx(2280, 240, 1215, 375));

    // Its design name is the dialog's own.
    fraConnection = new QGroupBox(QStringLiteral("Connection Parameters#13006"), this);
    fraConnection->setObjectName(QStringLiteral("fraConnection"));
    fraConnection->setGeometry(twipsToPx(90, 890, 4665, 3375));
    optDevice[0] = new QRadioButton(QStringLiteral("&Ethernet#13008"), fraConnection);
    optDevice[0]->setGeometry(twipsToPx(360, 330, 2295, 255));
    optDevice[1] = new QRadioButton(QStringLiteral("&RS232C#13007"), fraConnection);
    optDevice[1]->setGeometry(twipsToPx(360, 1170, 2295, 255));
    const char *labels[7] = {nullptr,        "IP Address#13014",  "Port No.#13012", "Baudrate#13013",
                             "Parity#13011", "Data Length#13010", "Stop Bit#13009"};
    const int labelTops[7] = {0, 750, 1530, 1890, 2250, 2610, 2970};
    // Starts at 1 because slot 0 has no caption; optDevice_Click uses slot 1 for the IP caption
    // and slots 2 to 6 for the serial captions.
    for (int i = 1; i < 7; ++i) {
        Label2[size_t(i)] = new QLabel(QString::fromLatin1(labels[i]), fraConnection);
        Label2[size_t(i)]->setGeometry(twipsToPx(600, labelTops[i], 1395, 255));
    }
    uctIPAddr = new uctIPAddressCtrl(fraConnection);
    uctIPAddr->move(twipsToPx(2040, 690, 2400, 315).topLeft());
    uctIPAddr->SetFont(uctIPAddressCtrl::HostDialogFont());
    cmbPort = new QComboBox(fraConnection);
    cmbPort->setGeometry(twipsToPx(2040, 1470, 2415, 300));
    cmbBaudReat = new QComboBox(fraConnection);
    cmbBaudReat->setGeometry(twipsToPx(2040, 1830, 2415, 300));
    // Each item shows the rate with a "bps" suffix and keeps the plain number as its data, which
    // OK passes to deviceOption. baudIndex in the settings is a position in this list.
    for (qint32 rate : RobotConn::kBaudRates)
        cmbBaudReat->addItem(QString::number(rate) + QStringLiteral("bps"), rate);
    // Parity none, 8 data bits and 1 stop bit are fixed.
    cmbParity = fixedList(fraConnection, QStringLiteral("N - None"), 2190);
    cmbDataBit = fixedList(fraConnection, QStringLiteral("8"), 2550);
    cmbStopBit = fixedList(fraConnection, QStringLiteral("1"), 2910);

    fraRange = new QGroupBox(QStringLiteral("Variable Range#13001"), this);
    fraRange->setObjectName(QStringLiteral("fraRange"));
    fraRange->setGeometry(twipsToPx(120, 4340, 4635, 645));
    Label1 = new QLabel(QStringLiteral("Min ID#13002"), fraRange);
    Label1->setGeometry(twipsToPx(330, 270, 720, 255));
    // The range boxes start at 11 and 20, but Show later replaces both with the settings' idMin
    // and idMax.
    txtIDMin = new QLineEdit(QStringLiteral("11"), fraRange);
    txtIDMin->setObjectName(QStringLiteral("txtIDMin"));
    txtIDMin->setGeometry(twipsToPx(1080, 240, 1155, 270));
    Label3 = new QLabel(QStringLiteral("Max ID#13003"), fraRange);
    Label3->setGeometry(twipsToPx(2460, 270, 720, 255));
    txtIDMax = new QLineEdit(QStringLiteral("20"), fraRange);
    txtIDMax->setObjectName(QStringLiteral("txtIDMax"));
    txtIDMax->setGeometry(twipsToPx(3210, 240, 1155, 270));

    cmdOK = new QPushButton(QStringLiteral("OK#13005"), this);
    cmdOK->setGeometry(twipsToPx(2190, 5090, 1215, 345));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel#13004"), this);
    cmdCancel->setGeometry(twipsToPx(3540, 5090, 1215, 345));
    for (QPushButton *button : {cmdOK, cmdCancel}) {
        // A click leaves the focus in a range box; OK checks both boxes itself.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(false);
    }

    // A range box that holds no number keeps the focus: a click elsewhere first checks it.
    for (QWidget *w : std::initializer_list<QWidget *>{txtIDMin, txtIDMax, optRCType[0], optRCType[1],
                                                       optDevice[0], optDevice[1], cmbPort, cmbBaudReat})
        w->installEventFilter(this);
    // The four octet fields of the address control are watched too, so a click into them also
    // counts as leaving a range box.
    for (int i = 0; i < 4; ++i)
        uctIPAddr->field(i)->installEventFilter(this);

    connect(cmdOK, &QPushButton::clicked, this, &frmRobotConn::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmRobotConn::cmdCancel_Click);
    // clicked fires only on user action, so Load and Show call the handlers themselves after
    // setChecked. Each lambda passes its button's index.
    for (int i = 0; i < 2; ++i) {
        connect(optRCType[size_t(i)], &QRadioButton::clicked, this, [this, i] { optRCType_Click(i); });
        connect(optDevice[size_t(i)], &QRadioButton::clicked, this, [this, i] { optDevice_Click(i); });
    }
}

frmRobotConn::~frmRobotConn() {
    // The children go after this object; none may call back into it on the way.
    for (QWidget *w : std::initializer_list<QWidget *>{txtIDMin, txtIDMax, optRCType[0], optRCType[1],
                                                       optDevice[0], optDevice[1], cmbPort, cmbBaudReat})
        w->removeEventFilter(this);
    for (int i = 0; i < 4; ++i)
        uctIPAddr->field(i)->removeEventFilter(this);
}

// m_bLoaded makes any later call return at once, so the port list is filled only once.
void frmRobotConn::Load() {
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    LocalizeForm(this);
    // Ethernet is selected and its fields enabled before the ports are known; the Show call at the
    // end may change both.
    optDevice[0]->setChecked(true);
    optDevice_Click(0);
    uctIPAddr->SetIPAddress(127, 0, 0, 1);

    // Each probed port adds an item such as COM3 with data 3 and the device name as its tooltip.
    // OK connects with the data, not the text.
    for (const SerialPortService::Port &port : Services::serialPorts().probe()) {
        cmbPort->addItem(QStringLiteral("COM") + QString::number(port.number), port.number);
        cmbPort->setItemData(cmbPort->count() - 1, port.device, Qt::ToolTipRole);
    }
    // With no port found the list has no current item (-1), and OK then passes no port.
    cmbPort->setCurrentIndex(cmbPort->count() > 0 ? 0 : -1);
    for (QComboBox *list : {cmbBaudReat, cmbParity, cmbDataBit, cmbStopBit})
        list->setCurrentIndex(0);

    // The confirmed settings start from their defaults plus the port position just chosen, so a
    // first Cancel shows the state Load made.
    m_vntSettings = RobotConnSettings();
    m_vntSettings.portIndex = qint16(cmbPort->currentIndex());
    // The controller that a remote start-up connected counts as confirmed here, so OK with nothing
    // changed keeps it.
    if (!g_bLocal && g_oRobotCtrl) {
        // Sets kind index 1, and the server's IPv4 address when g_strServer parses as one;
        // otherwise the default address stays.
        m_vntSettings.kind = RobotKind::ZT8;
        if (const auto address = RobotConn::parseIPv4(g_strServer))
            m_vntSettings.address = *address;
    }
    Show(m_vntSettings);
}

// Refreshes the controls from the confirmed settings, then blocks in exec until OK or Cancel calls
// done.
void frmRobotConn::ShowModal() {
    Activate();
    exec();
}

void frmRobotConn::Activate() {
    Show(m_vntSettings);
}

// The kind handler runs before the device handler because it can force Ethernet and disable the
// serial button. The device handler then sets the field enable states for the stored device.
void frmRobotConn::Show(const RobotConnSettings &settings) {
    const int kind = int(settings.kind);
    optRCType[size_t(kind)]->setChecked(true);
    optRCType_Click(kind);
    const int device = int(settings.device);
    optDevice[size_t(device)]->setChecked(true);
    optDevice_Click(device);
    const IPv4Bytes &a = settings.address;
    uctIPAddr->SetIPAddress(a[0], a[1], a[2], a[3]);
    cmbPort->setCurrentIndex(settings.portIndex);
    cmbBaudReat->setCurrentIndex(settings.baudIndex);
    txtIDMin->setText(settings.idMin);
    txtIDMax->setText(settings.idMax);
}

// Reads the controls back into settings. Kind and device come from whether the second button of
// each pair is checked, so an unchecked pair reads as the first choice.
RobotConnSettings frmRobotConn::ShownSettings() const {
    RobotConnSettings s;
    s.kind = optRCType[1]->isChecked() ? RobotKind::ZT8 : RobotKind::Linkade;
    s.device = optDevice[1]->isChecked() ? RobotDevice::Serial : RobotDevice::Ethernet;
    uctIPAddr->GetIPAddress(s.address[0], s.address[1], s.address[2], s.address[3]);
    s.portIndex = qint16(cmbPort->currentIndex());
    s.baudIndex = qint16(cmbBaudReat->currentIndex());
    s.idMin = txtIDMin->text();
    s.idMax = txtIDMax->text();
    return s;
}

void frmRobotConn::optRCType_Click(int index) {
    // Kind index 1 forces Ethernet through the same handler a click would run; any other kind
    // enables the serial choice again.
    if (index == int(RobotKind::ZT8)) {
        // ZT8 controllers are reached over Ethernet only.
        optDevice[0]->setChecked(true);
        optDevice_Click(0);
        optDevice[1]->setEnabled(false);
    } else {
        optDevice[1]->setEnabled(true);
    }
}

void frmRobotConn::optDevice_Click(int index) {
    // Ethernet enables the IP caption and control; serial enables captions 2 to 6 and the port and
    // baud lists. The parity, data and stop lists stay disabled either way.
    const bool ethernet = index == int(RobotDevice::Ethernet);
    Label2[1]->setEnabled(ethernet);
    uctIPAddr->setEnabledState(ethernet);
    for (int i = 2; i < 7; ++i)
        Label2[size_t(i)]->setEnabled(!ethernet);
    cmbPort->setEnabled(!ethernet);
    cmbBaudReat->setEnabled(!ethernet);
}

// A null box counts as valid.
bool frmRobotConn::ValidateBox(QLineEdit *box) {
    if (!box || RobotConn::isNumberText(box->text()))
        return true;
    box->setFocus();
    box->selectAll();
    return false;
}

bool frmRobotConn::eventFilter(QObject *watched, QEvent *event) {
    // Only the two range boxes get the checks below; for any other watched widget, box is null.
    auto *box = watched == txtIDMin || watched == txtIDMax ? static_cast<QLineEdit *>(watched) : nullptr;
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // An invalid box swallows Tab and Shift+Tab, so the focus stays put with the text
        // selected.
        if (box && (key == Qt::Key_Tab || key == Qt::Key_Backtab) && !ValidateBox(box))
            return true;
        break;
    }
    case QEvent::FocusOut: {
        // Any other way out (a click, a mnemonic) brings the focus back once the move is done.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus lost to a window switch or a popup, or while the dialog is hidden, is left alone,
        // so the check does not fight another window.
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible() &&
            !RobotConn::isNumberText(box->text())) {
            m_leavingBox = box;
            // The zero timer lets the focus move finish first. The QPointer copy and the
            // visibility test drop the check if the box is gone or hidden by then, and
            // m_leavingBox is cleared before the check.
            QTimer::singleShot(0, this, [this] {
                QPointer<QLineEdit> back = m_leavingBox;
                m_leavingBox = nullptr;
                if (back && back->isVisible())
                    ValidateBox(back);
            });
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The click that took the focus from such a box does nothing more.
        if (!box && m_leavingBox && !ValidateBox(m_leavingBox))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void frmRobotConn::cmdOK_Click() {
    // Both boxes must hold numbers before anything is read; a bad one takes the focus and OK does
    // nothing else.
    if (!ValidateBox(txtIDMin) || !ValidateBox(txtIDMax))
        return;
    const RobotConnSettings chosen = ShownSettings();
    std::optional<AutomationError> failure;
    // Settings that sameConnection counts as equal keep the existing link untouched; without a
    // controller, a connection is always attempted.
    if (!g_oRobotCtrl || !chosen.sameConnection(m_vntSettings)) {
        try {
            // The old controller goes first so that the name rc is free for AddController.
            Disconnect();
            std::optional<qint32> port;
            // An index of -1 means the list is empty, and no port is passed then.
            if (cmbPort->currentIndex() >= 0)
                port = cmbPort->currentData().toInt();
            // Connect may overwrite this string with the provider option it actually used.
            QString option = RobotConn::deviceOption(chosen.device, chosen.address, port,
                                                     cmbBaudReat->currentData().toInt());
            Connect(option);
            // The test of the link: the value is not used.
            (void)g_oRobotVars[0]->Value();
            // The value buttons are refreshed only after the test read has succeeded.
            if (FrameLink *frame = Frame())
                frame->UpdateRobotValueButtons();
        } catch (...) {
            // Any exception becomes an AutomationError here so it can be shown after the try
            // block.
            failure = currentAutomationError();
        }
    }
    if (failure) {
        // The dialog stays open for correction; whatever part of the connection exists goes.
        ShowCommandError(*failure, 0);
        PassOver([this] { Disconnect(); });
        return;
    }
    // Only a success or an unchanged connection updates the confirmed settings that Cancel and
    // later showings restore.
    m_vntSettings = chosen;
    done(QDialog::Accepted);
    if (FrameLink *frame = Frame())
        frame->DisplayConnectedStbr();
}

void frmRobotConn::cmdCancel_Click() {
    // Undoes unconfirmed edits in the controls before hiding, so the next showing starts from the
    // confirmed state.
    Show(m_vntSettings);
    done(QDialog::Rejected);
}

void frmRobotConn::reject() {
    cmdCancel_Click();
}

// The provider is chosen from the checked kind button, not from a settings object. strOption is
// overwritten with the provider's option, so the caller's string changes.
void frmRobotConn::Connect(QString &strOption) {
    const auto kind = optRCType[1]->isChecked() ? RobotKind::ZT8 : RobotKind::Linkade;
    const RobotConn::ProviderOption provider = RobotConn::providerOption(kind, strOption);
    strOption = provider.option;

    const QString setController = QStringLiteral("Set ") + kController;
    // Records a branch that reuses an existing rc or adds it, alongside the single AddController
    // call that follows.
    RecordScript(QStringLiteral("If Ozar.Controllers.IsMember(\"") + kController + QStringLiteral("\") Then"),
                 6, QString(), QString(), false);
    RecordScript(QStringLiteral("Ozar.Controllers"), 2, quoted(kController), setController, false);
    RecordScript(QStringLiteral("Else"), 6, QString(), QString(), false);
    RecordScript(QStringLiteral("Ozar.AddController"), 2,
                 quoted(kController) + QStringLiteral(", ") + quoted(provider.progId) +
                     QStringLiteral(", \"\", ") + quoted(strOption),
                 setController, true);
    // The new controller replaces the global handle, and the variables are added to it next.
    g_oRobotCtrl = firstWorkspace()->AddController(kController, provider.progId, QString(), strOption);

    // Fills each global variable slot with the variable named at that slot in the table, recording
    // the same reuse-or-add branch per variable. An exception leaves the later slots as they were
    // and goes to the caller.
    for (size_t slot = 0; slot < g_oRobotVars.size(); ++slot) {
        const QString name = QString::fromLatin1(kRobotVariables[slot].name);
        const QString setVariable =
            QStringLiteral("Set ") + QString::fromLatin1(kRobotVariables[slot].scriptName);
        RecordScript(QStringLiteral("If ") + kController + QStringLiteral(".Variables.IsMember(") +
                         quoted(name) + QStringLiteral(") Then"),
                     6, QString(), QString(), false);
        RecordScript(kController + QStringLiteral(".Variables"), 2, quoted(name), setVariable, false);
        RecordScript(QStringLiteral("Else "), 6, QString(), QString(), false);
        RecordScript(kController + QStringLiteral(".AddVariable"), 2, quoted(name), setVariable, true);
        g_oRobotVars[slot] = g_oRobotCtrl->AddVariable(name, QString());
    }
}

void frmRobotConn::Disconnect() {
    // The send buttons and the panel show the state that results, also when the removal fails.
    const auto refresh = [] {
        if (FrameLink *frame = Frame()) {
            frame->UpdateRobotValueButtons();
            frame->DisplayConnectedStbr();
        }
    };
    try {
        // With no controller nothing is removed or recorded, but the refresh still runs.
        if (g_oRobotCtrl) {
            RecordScript(QStringLiteral("Ozar.Controllers.Remove"), 3, quoted(kController), QString(), true);
            firstWorkspace()->Controllers()->Remove(Variant(kController));
            // The variable handles belong to the removed controller, so they are cleared with it.
            g_oRobotCtrl.reset();
            for (auto &variable : g_oRobotVars)
                variable.reset();
        }
    } catch (...) {
        // Refreshes, then rethrows, so the caller sees the original failure.
        refresh();
        throw;
    }
    refresh();
}
