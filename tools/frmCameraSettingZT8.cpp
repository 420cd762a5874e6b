/*
 * Builds a window for tuning one camera through the image provider: it connects to a chosen camera
 * ID, loads each control's range into a slider row, fills the format list and frame rate, and
 * sends every change back as a provider command. Instance finds or creates the window, and Load
 * adds a controller to the first workspace. Connect adds the "Cam<n>" file whose ID every later
 * command carries, and Disconnect removes it. Each user event runs through runHandler, which
 * reports a failure, stops the 100 ms poll and disconnects. Failures raised inside handlers that
 * code-driven changes fire are passed back to the outer handler through m_nestedFailure.
 */
#include "tools/frmCameraSettingZT8.h"

#include "core/Twips.h"
#include "core/modMain.h"
#include "platform/Services.h"
#include "platform/ozar/Ozar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

namespace {

// Instance looks the window up by this name and the constructor registers it under the same one,
// so both must agree or a second window would be made.
const QString kFormName = QStringLiteral("frmCameraSettingZT8");
// Room that textsFit adds to a push button's text width.
constexpr int kButtonTextRoom = 12;  // a push button's frame and padding
// Room that textsFit adds to a value box's four-digit sample width.
constexpr int kValueBoxTextRoom = 8; // a line edit's frame and margins
// fitFont keeps shrinking while the size is above this, so the result can end up to half a point
// below it: 6.2 becomes 5.7, then the loop stops.
constexpr double kSmallestPointSize = 6;

// Packs command arguments as a variant array of variants, the form every Execute call here takes
// except the format queries, which get the bare camera ID.
Variant paramArray(const QList<Variant> &values) {
    return Variant(VariantArray::fromList(VT_VARIANT, values));
}

// Throws ObjectNotSet when there is no engine, so a caller inside runHandler reports it instead of
// crashing; it always takes workspace 0.
std::shared_ptr<OzarWorkspace> firstWorkspace() {
    if (!g_oEngine)
        throw AutomationError(ErrNo::ObjectNotSet);
    return g_oEngine->Workspaces()->Item(Variant(qint32(0)));
}

// Throws ObjectNotSet when the global controller is absent; the returned reference is usable only
// while g_oIpr stays set.
OzarController &ipr() {
    if (!g_oIpr)
        throw AutomationError(ErrNo::ObjectNotSet);
    return *g_oIpr;
}

// Positions are given in twips and converted here; labels default to left alignment.
QLabel *makeLabel(const QString &text, QWidget *parent, const QRect &twips, const QString &name,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(twipsToPx(twips));
    label->setAlignment(alignment);
    return label;
}

// Turns off auto-default so focusing a button does not make it the default.
QPushButton *makeButton(const QString &text, QWidget *parent, const QRect &twips, const QString &name) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(twipsToPx(twips));
    button->setAutoDefault(false);
    return button;
}

// A list whose "locked" property is set keeps its selection against the user (mouse, keys, wheel) but
// not against code, and is not greyed.
class LockFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // The property is read on every event, so Connect and Disconnect only flip "locked" and never
    // reinstall the filter.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->property("locked").toBool())
            return QObject::eventFilter(watched, event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            // Mouse clicks, releases and the wheel are swallowed, so the selection cannot change
            // by pointer.
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Tab and Backtab still pass so the focus can leave the list; every other key is
            // eaten.
            return key != Qt::Key_Tab && key != Qt::Key_Backtab;
        }
        default:
            // Paint, focus and all other events go through, which keeps the list looking enabled.
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

// --- Loading and unloading ---------------------------------------------------------------------------------

frmCameraSettingZT8 *frmCameraSettingZT8::Instance() {
    // The cast returns null when a form of another type holds the name, and a new window is then
    // made.
    if (auto *loaded = dynamic_cast<frmCameraSettingZT8 *>(Forms::Find(kFormName)))
        return loaded;
    auto *tool = new frmCameraSettingZT8;
    try {
        // When Load throws (no engine, or the controller is refused), the error is shown, the
        // half-made window is unloaded and null is returned, so callers must check it.
        tool->Load();
    } catch (...) {
        const AutomationError error = currentAutomationError();
        ShowToolError(error);
        Forms::Unload(tool, vbFormCode);
        return nullptr;
    }
    return tool;
}

// The window has no parent and is a top-level window.
frmCameraSettingZT8::frmCameraSettingZT8() : QWidget(nullptr), Form(this, kFormName) {
    setWindowTitle(QStringLiteral("ZT8 USB Camera Setting Tool"));
    resize(twipsToPx(11640), twipsToPx(6210));

    labCameraID = makeLabel(QStringLiteral("CameraID : "), this, QRect(240, 130, 975, 255),
                            QStringLiteral("labCameraID"));
    cmbCameraID = new QComboBox(this);
    cmbCameraID->setObjectName(QStringLiteral("cmbCameraID"));
    cmbCameraID->setGeometry(twipsToPx(1200, 120, 1215, 300));
    // The filter is parented to the list and goes with it; "locked" stays unset, and so false,
    // until Connect sets it.
    cmbCameraID->installEventFilter(new LockFilter(cmbCameraID));
    cmdConnect = makeButton(QStringLiteral("Connect"), this, QRect(2520, 120, 1215, 345),
                            QStringLiteral("cmdConnect"));
    cmdDisconnect = makeButton(QStringLiteral("Disconnect"), this, QRect(3840, 120, 1215, 345),
                               QStringLiteral("cmdDisconnect"));
    cmdSendParam =
        makeButton(QStringLiteral("Send"), this, QRect(5160, 120, 1215, 345), QStringLiteral("cmdSendParam"));
    labCameraName = makeLabel(QStringLiteral("Camera : "), this, QRect(6600, 240, 4935, 255),
                              QStringLiteral("labCameraName"));

    fraCameraFormat = new QGroupBox(QStringLiteral("Camera Format"), this);
    fraCameraFormat->setObjectName(QStringLiteral("fraCameraFormat"));
    fraCameraFormat->setGeometry(twipsToPx(120, 600, 5655, 1215));
    labCameraFormat = makeLabel(QStringLiteral("Format : "), fraCameraFormat, QRect(240, 360, 855, 255),
                                QStringLiteral("labCameraFormat"), Qt::AlignRight | Qt::AlignVCenter);
    cmbCameraFormat = new QComboBox(fraCameraFormat);
    cmbCameraFormat->setObjectName(QStringLiteral("cmbCameraFormat"));
    cmbCameraFormat->setGeometry(twipsToPx(1320, 320, 2775, 300));
    // The user can type into the list, but NoInsert never adds a typed entry; cmdSetCameraFormat
    // sends only the list position.
    cmbCameraFormat->setEditable(true);
    cmbCameraFormat->setInsertPolicy(QComboBox::NoInsert);
    cmdSetCameraFormat = makeButton(QStringLiteral("Set"), fraCameraFormat, QRect(4200, 320, 1215, 345),
                                    QStringLiteral("cmdSetCameraFormat"));
    labCameraFrameRate = makeLabel(QStringLiteral("FrameRate :"), fraCameraFormat, QRect(30, 840, 945, 255),
                                   QStringLiteral("labCameraFrameRate"), Qt::AlignRight | Qt::AlignVCenter);
    txtCameraFrameRate = new QLineEdit(fraCameraFormat);
    txtCameraFrameRate->setObjectName(QStringLiteral("txtCameraFrameRate"));
    txtCameraFrameRate->setGeometry(twipsToPx(1320, 800, 2775, 270));
    cmdSetCameraFrameRate = makeButton(QStringLiteral("Set"), fraCameraFormat, QRect(4200, 800, 1215, 345),
                                       QStringLiteral("cmdSetCameraFrameRate"));

    // Frame 0 must be the Control family and frame 1 ProcAmp, because buildFamily picks its frame
    // by that index.
    fraCamCtrl[0] = new QGroupBox(cameraFamilyInfo(CameraFamily::Control).frameCaption, this);
    fraCamCtrl[0]->setObjectName(QStringLiteral("fraCamCtrl_0"));
    fraCamCtrl[0]->setGeometry(twipsToPx(120, 1920, 5655, 4215));
    fraCamCtrl[1] = new QGroupBox(cameraFamilyInfo(CameraFamily::ProcAmp).frameCaption, this);
    fraCamCtrl[1]->setObjectName(QStringLiteral("fraCamCtrl_1"));
    fraCamCtrl[1]->setGeometry(twipsToPx(5880, 600, 5655, 5535));
    buildFamily(CameraFamily::Control);
    buildFamily(CameraFamily::ProcAmp);

    // Runs after every child exists, since textsFit walks findChildren.
    fitFont();

    timerCameraCtrl = new QTimer(this);
    timerCameraCtrl->setObjectName(QStringLiteral("timerCameraCtrl"));
    // The poll is started only by Connect and stopped by ResetControls, by runHandler's failure
    // path and by QueryUnload.
    timerCameraCtrl->setInterval(100);

    // The lambdas drop clicked's bool argument.
    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] { cmdDisconnect_Click(); });
    connect(cmdSetCameraFormat, &QPushButton::clicked, this, [this] { cmdSetCameraFormat_Click(); });
    connect(cmdSetCameraFrameRate, &QPushButton::clicked, this, [this] { cmdSetCameraFrameRate_Click(); });
    connect(cmdSendParam, &QPushButton::clicked, this, [this] { cmdSendParam_Click(); });
    connect(timerCameraCtrl, &QTimer::timeout, this, [this] { timerCameraCtrl_Timer(); });
}

frmCameraSettingZT8::~frmCameraSettingZT8() = default;

// Rows sit 500 twips apart: for row 2 the label top is 1600, the slider 1500 and the value box and
// Auto box 1550. Each lambda captures its row index, and info.count() must not exceed the sizes of
// the row arrays it fills.
void frmCameraSettingZT8::buildFamily(CameraFamily family) {
    const bool control = family == CameraFamily::Control;
    const CameraFamilyInfo &info = cameraFamilyInfo(family);
    QGroupBox *frame = fraCamCtrl[control ? 0 : 1];
    const QString prefix = control ? QStringLiteral("CamCtrl") : QStringLiteral("VideoProcAmp");
    const int sliderLeft = control ? 1200 : 1320;
    const int valueLeft = control ? 4200 : 4320;
    const int labelWidth = control ? 1005 : 1230;
    makeLabel(QStringLiteral("Value"), frame, QRect(valueLeft, 240, 615, 255),
              QStringLiteral("lab") + prefix + QStringLiteral("Value"));
    makeLabel(QStringLiteral("Auto"), frame, QRect(5040, 240, 375, 255),
              QStringLiteral("lab") + prefix + QStringLiteral("Auto"));
    for (int i = 0; i < info.count(); ++i) {
        const QString suffix = QStringLiteral("_%1").arg(i);
        const int labelLeft = control && i == 1 ? 120 : 100;
        QLabel *label = makeLabel(info.labels[i], frame, QRect(labelLeft, 600 + 500 * i, labelWidth, 255),
                                  QStringLiteral("lab") + prefix + suffix, Qt::AlignRight | Qt::AlignVCenter);
        auto *slider = new QSlider(Qt::Horizontal, frame);
        slider->setObjectName(QStringLiteral("sld") + prefix + suffix);
        slider->setGeometry(twipsToPx(sliderLeft, 500 + 500 * i, 2895, 375));
        // With tracking off, a drag emits valueChanged once, on release, so one command goes out
        // instead of one per step; setValue from code still emits.
        slider->setTracking(false);
        auto *value = new QLineEdit(QStringLiteral("0"), frame);
        value->setObjectName(QStringLiteral("txt") + prefix + suffix);
        value->setGeometry(twipsToPx(valueLeft, 550 + 500 * i, 495, 270));
        auto *box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("chk") + prefix + suffix);
        box->setGeometry(twipsToPx(5160, 550 + 500 * i, 255, i == 0 ? 255 : 375));
        if (control) {
            labCamCtrl[i] = label;
            sldCamCtrl[i] = slider;
            txtCamCtrl[i] = value;
            chkCamCtrl[i] = box;
            // toggled also fires for setChecked from code, so setBox's call reaches AutoClicked
            // through a nested runHandler.
            connect(box, &QCheckBox::toggled, this, [this, i] { chkCamCtrl_Click(i); });
            connect(slider, &QSlider::valueChanged, this, [this, i] { sldCamCtrl_Change(i); });
        } else {
            labVideoProcAmp[i] = label;
            sldVideoProcAmp[i] = slider;
            txtVideoProcAmp[i] = value;
            chkVideoProcAmp[i] = box;
            connect(box, &QCheckBox::toggled, this, [this, i] { chkVideoProcAmp_Click(i); });
            connect(slider, &QSlider::valueChanged, this, [this, i] { sldVideoProcAmp_Change(i); });
        }
    }
}

// Measures with the candidate font rather than each widget's current one: a label's text must fit
// its width, a button needs 12 more pixels, and a value box must fit "0000" plus 8.
bool frmCameraSettingZT8::textsFit(const QFont &font) const {
    const QFontMetrics metrics(font);
    for (const QLabel *label : findChildren<QLabel *>()) {
        if (metrics.horizontalAdvance(label->text()) > label->width())
            return false;
    }
    for (const QPushButton *button : findChildren<QPushButton *>()) {
        if (metrics.horizontalAdvance(button->text()) + kButtonTextRoom > button->width())
            return false;
    }
    // A value box holds four digits, as the design gives it room for.
    for (const QLineEdit *box : findChildren<QLineEdit *>()) {
        // The frame-rate box, whose parent is fraCameraFormat, and the editable list's own line
        // edit, whose parent is the combo box, are left out.
        if (box->parentWidget() != fraCameraFormat && !box->parentWidget()->inherits("QComboBox") &&
            metrics.horizontalAdvance(QStringLiteral("0000")) + kValueBoxTextRoom > box->width())
            return false;
    }
    return true;
}

// Example: a 9-point font that is too wide tries 8.5, then 8, and so on until every text fits or
// the size is no more than 6. setFont then reaches every child without a font of its own.
void frmCameraSettingZT8::fitFont() {
    // The design's captions fill their places; a wider system font steps down until all of them fit.
    QFont font = this->font();
    while (!textsFit(font) && font.pointSizeF() > kSmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    setFont(font);
}

// A throw here, such as from firstWorkspace or AddController, passes to Instance, which unloads
// the window.
void frmCameraSettingZT8::Load() {
    m_oCamController =
        firstWorkspace()->AddController(QStringLiteral("Xelt_CAM"), QStringLiteral("ozarProv.Torvane.ZT8"),
                                        QString(), QStringLiteral("Server=") + g_strServer);
    ResetControls();
    cmdConnect->setEnabled(true);
    cmdDisconnect->setEnabled(false);
    cmdSetCameraFormat->setEnabled(false);
    cmdSetCameraFrameRate->setEnabled(false);
    cmbCameraID->clear();
    // Ten fixed IDs are listed; Connect checks the chosen one against the provider's camera count.
    for (int n = 1; n <= 10; ++n)
        cmbCameraID->addItem(QString::number(n));
    cmbCameraID->setCurrentIndex(0);
    cmbCameraFormat->clear();
}

// The poll stops first so no tick runs against objects being removed. Each removal swallows its
// own failure and both pointers are reset anyway, so unloading is never refused.
bool frmCameraSettingZT8::QueryUnload(UnloadMode mode) {
    Q_UNUSED(mode);
    timerCameraCtrl->stop();
    try {
        if (m_oCamController)
            firstWorkspace()->Controllers()->Remove(Variant(m_oCamController->Index()));
    } catch (...) {
    }
    m_oCamController.reset();
    try {
        if (m_oCamFile)
            ipr().Files()->Remove(Variant(m_oCamFile->Index()));
    } catch (...) {
    }
    m_oCamFile.reset();
    return true;
}

// Only a close that closedByUser approves is accepted; any other close request is ignored.
void frmCameraSettingZT8::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

// --- Handlers ------------------------------------------------------------------------------------------

void frmCameraSettingZT8::runHandler(const std::function<void()> &body) {
    // A handler fired from inside another handler, for example through setSlider's valueChanged,
    // does not report anything. It keeps only the first failure, and the outer code raises it
    // through raiseNestedFailure.
    if (m_handlerDepth > 0) {
        ++m_handlerDepth;
        try {
            body();
        } catch (...) {
            if (!m_nestedFailure)
                m_nestedFailure = currentAutomationError();
        }
        --m_handlerDepth;
        return;
    }
    // Clears a stale nested failure so an old one cannot surface in this handler.
    m_nestedFailure.reset();
    ++m_handlerDepth;
    std::optional<AutomationError> failure;
    try {
        body();
    } catch (...) {
        failure = currentAutomationError();
    }
    --m_handlerDepth;
    // Clears it again, so a nested failure that no setBox or setSlider raised does not carry over
    // to the next event.
    m_nestedFailure.reset();
    if (!failure)
        return;
    // Reporting and disconnecting are guarded so that their own failure does not escape into Qt's
    // signal dispatch.
    try {
        // No poll while the box is open: its ticks would meet the same failure again.
        timerCameraCtrl->stop();
        ShowToolError(*failure);
        // Returns the window to the unconnected state after any handler failure.
        Disconnect();
    } catch (...) {
    }
}

// The stored failure is cleared before it is thrown, so it is raised only once.
void frmCameraSettingZT8::raiseNestedFailure() {
    if (m_nestedFailure) {
        const AutomationError failure = *m_nestedFailure;
        m_nestedFailure.reset();
        throw failure;
    }
}

// setChecked emits toggled only when the state changes; the nested handler's failure then surfaces
// here, inside the caller's handler.
void frmCameraSettingZT8::setBox(QCheckBox *box, bool ticked) {
    box->setChecked(ticked);
    raiseNestedFailure();
}

// setValue clamps to the slider's range and emits only on a real change; a failure of the nested
// SliderChanged surfaces here.
void frmCameraSettingZT8::setSlider(QSlider *slider, int value) {
    slider->setValue(value);
    raiseNestedFailure();
}

void frmCameraSettingZT8::cmdConnect_Click() {
    runHandler([this] { Connect(); });
}

void frmCameraSettingZT8::cmdDisconnect_Click() {
    runHandler([this] { Disconnect(); });
}

void frmCameraSettingZT8::cmdSetCameraFormat_Click() {
    runHandler([this] {
        // If cameraId throws, the button is not enabled again here; runHandler's Disconnect leaves
        // it disabled anyway.
        cmdSetCameraFormat->setEnabled(false);
        Variant ignored;
        ExecCommand(QStringLiteral("SetCameraFormat"),
                    paramArray({cameraId(), Variant(qint16(cmbCameraFormat->currentIndex()))}), ignored);
        cmdSetCameraFormat->setEnabled(true);
    });
}

// Sets the typed rate, then reads it back with the same text; the answer replaces the box, and a
// failed read clears it.
void frmCameraSettingZT8::cmdSetCameraFrameRate_Click() {
    runHandler([this] {
        cmdSetCameraFrameRate->setEnabled(false);
        Variant ignored;
        ExecCommand(QStringLiteral("SetCameraFrameRate"),
                    paramArray({cameraId(), Variant(txtCameraFrameRate->text())}), ignored);
        Variant rate;
        if (ExecCommand(QStringLiteral("GetCameraFrameRate"),
                        paramArray({cameraId(), Variant(txtCameraFrameRate->text())}), rate))
            txtCameraFrameRate->setText(rate.toBstr());
        else
            txtCameraFrameRate->clear();
        cmdSetCameraFrameRate->setEnabled(true);
    });
}

void frmCameraSettingZT8::cmdSendParam_Click() {
    runHandler([this] { SendSettings(); });
}

void frmCameraSettingZT8::chkCamCtrl_Click(int index) {
    runHandler([this, index] { AutoClicked(CameraFamily::Control, index); });
}

void frmCameraSettingZT8::chkVideoProcAmp_Click(int index) {
    runHandler([this, index] { AutoClicked(CameraFamily::ProcAmp, index); });
}

void frmCameraSettingZT8::sldCamCtrl_Change(int index) {
    runHandler([this, index] { SliderChanged(CameraFamily::Control, index); });
}

void frmCameraSettingZT8::sldVideoProcAmp_Change(int index) {
    runHandler([this, index] { SliderChanged(CameraFamily::ProcAmp, index); });
}

// Polls only Control rows whose Auto box is ticked and moves each slider to the first number of
// the answer. The valueChanged this fires reaches SliderChanged, which sends nothing for a Control
// row in auto mode, so the read value is not echoed back.
void frmCameraSettingZT8::timerCameraCtrl_Timer() {
    runHandler([this] {
        for (int p = 0; p < int(chkCamCtrl.size()); ++p) {
            if (!chkCamCtrl[p]->isChecked())
                continue;
            Variant current;
            if (ExecCommand(QStringLiteral("GetCameraCtrl"), paramArray({cameraId(), Variant(qint32(p))}),
                            current))
                setSlider(sldCamCtrl[p], cameraAnswerNumber(current, 0));
        }
    });
}

// --- Camera operations ---------------------------------------------------------------------------------

bool frmCameraSettingZT8::ExecCommand(const QString &strCommand, const Variant &vntParam,
                                      Variant &vntResult) {
    // Any exception becomes false, and vntResult is assigned only on success. The caller evaluates
    // cameraId before this call, so a missing camera file still throws to runHandler.
    try {
        Variant result = ipr().Execute(strCommand, vntParam);
        vntResult = std::move(result);
        return true;
    } catch (...) {
        return false;
    }
}

Variant frmCameraSettingZT8::cameraId() const {
    // Every command after Connect depends on m_oCamFile, so this throws ObjectNotSet when no
    // camera is connected.
    if (!m_oCamFile)
        throw AutomationError(ErrNo::ObjectNotSet);
    return Variant(m_oCamFile->ID());
}

// p is not range-checked; callers keep it below the family's count.
frmCameraSettingZT8::Row frmCameraSettingZT8::row(CameraFamily family, int p) const {
    if (family == CameraFamily::Control)
        return {labCamCtrl[p], sldCamCtrl[p], txtCamCtrl[p], chkCamCtrl[p]};
    return {labVideoProcAmp[p], sldVideoProcAmp[p], txtVideoProcAmp[p], chkVideoProcAmp[p]};
}

// Disables every row without changing its values, and stops the poll.
void frmCameraSettingZT8::ResetControls() {
    for (CameraFamily family : {CameraFamily::Control, CameraFamily::ProcAmp}) {
        for (int p = 0; p < cameraFamilyInfo(family).count(); ++p) {
            const Row r = row(family, p);
            r.slider->setEnabled(false);
            r.value->setEnabled(false);
            r.autoBox->setEnabled(false);
        }
    }
    cmdSendParam->setEnabled(false);
    timerCameraCtrl->stop();
}

void frmCameraSettingZT8::Connect() {
    m_oCamCount = ipr().AddVariable(QStringLiteral("@CAM_COUNT"), QStringLiteral("@IfNotMember=True"));
    // The count is compared with the zero-based position: a count of 2 admits IDs 1 and 2, while
    // picking 3 shows the box and returns with nothing connected or enabled.
    if (m_oCamCount->Value().toI4() <= cmbCameraID->currentIndex()) {
        Services::messageBox().show(QStringLiteral("Camera is not connected."), MsgBox::OKOnly, QString());
        return;
    }
    const QString n = cmbCameraID->currentText();
    // The file is named "Cam<n>" with ID=n, and its Help text is shown as the camera's name.
    m_oCamFile = ipr().AddFile(QStringLiteral("Cam") + n, QStringLiteral("ID=") + n);
    labCameraName->setText(QStringLiteral("Camera : ") + m_oCamFile->Help());
    // The rows load before the timer starts, so the first tick already sees their ranges.
    LoadFamily(CameraFamily::Control);
    LoadFamily(CameraFamily::ProcAmp);
    LoadCameraFormat();
    LoadCameraFrameRate();
    timerCameraCtrl->start();
    cmdConnect->setEnabled(false);
    cmdDisconnect->setEnabled(true);
    cmdSendParam->setEnabled(true);
    // Locks the ID list so the camera cannot change while connected.
    cmbCameraID->setProperty("locked", true);
    cmdSetCameraFormat->setEnabled(true);
    cmbCameraFormat->setEnabled(true);
    cmdSetCameraFrameRate->setEnabled(true);
}

void frmCameraSettingZT8::LoadFamily(CameraFamily family) {
    const CameraFamilyInfo &info = cameraFamilyInfo(family);
    for (int p = 0; p < info.count(); ++p) {
        const Row r = row(family, p);
        Variant answer;
        // A failed range query or an unsupported control disables the row and leaves its previous
        // values.
        if (!ExecCommand(info.rangeCommand, paramArray({cameraId(), Variant(qint32(p))}), answer)) {
            r.slider->setEnabled(false);
            r.autoBox->setEnabled(false);
            r.value->setEnabled(false);
            continue;
        }
        const CameraRange range = readCameraRange(answer);
        if (!range.supported) {
            r.slider->setEnabled(false);
            r.autoBox->setEnabled(false);
            r.value->setEnabled(false);
            continue;
        }
        {
            // A value that the new bounds clamp sends nothing.
            const QSignalBlocker blocker(r.slider);
            // Either order ends at [min, max] while min ≤ max, because each setter pushes the
            // other bound along when they cross.
            if (family == CameraFamily::Control) {
                r.slider->setMinimum(range.min);
                r.slider->setMaximum(range.max);
            } else {
                r.slider->setMaximum(range.max);
                r.slider->setMinimum(range.min);
            }
            r.slider->setSingleStep(range.step);
        }
        // Shows the clamped value even when the following read fails.
        r.value->setText(QString::number(r.slider->value()));
        Variant current;
        if (ExecCommand(info.getCommand, paramArray({cameraId(), Variant(qint32(p))}), current)) {
            const CameraValue value = readCameraValue(current);
            // These calls fire the row's handlers only when the state actually changes, and those
            // handlers then send the read value back to the camera.
            setBox(r.autoBox, autoBoxTicked(family, value.flag));
            setSlider(r.slider, value.value.toI4());
        }
        r.slider->setEnabled(true);
        r.value->setEnabled(true);
        // The Auto box is enabled only when the range offers it; the slider and value box are
        // enabled for every supported control.
        r.autoBox->setEnabled(range.autoOffered());
    }
}

// The list is read first, because cameraFormatPosition turns the answer into a position bounded by
// the list's count.
void frmCameraSettingZT8::LoadCameraFormat() {
    cmbCameraFormat->clear();
    Variant list;
    if (ExecCommand(QStringLiteral("GetCameraFormatList"), cameraId(), list)) {
        cmbCameraFormat->addItems(cameraFormatLines(list));
        // An empty list gets position -1, so nothing is selected.
        cmbCameraFormat->setCurrentIndex(cmbCameraFormat->count() > 0 ? 0 : -1);
    }
    Variant position;
    if (ExecCommand(QStringLiteral("GetCameraFormat"), cameraId(), position))
        cmbCameraFormat->setCurrentIndex(cameraFormatPosition(position, cmbCameraFormat->count()));
}

void frmCameraSettingZT8::LoadCameraFrameRate() {
    Variant rate;
    // The frame-rate query here carries an empty second argument.
    if (ExecCommand(QStringLiteral("GetCameraFrameRate"), paramArray({cameraId(), Variant()}), rate))
        txtCameraFrameRate->setText(rate.toBstr());
    else
        txtCameraFrameRate->clear();
}

// The removal's failure is swallowed so that the window always returns to the unconnected state,
// ready to connect again.
void frmCameraSettingZT8::Disconnect() {
    try {
        if (m_oCamFile)
            ipr().Files()->Remove(Variant(m_oCamFile->Index()));
    } catch (...) {
    }
    m_oCamFile.reset();
    labCameraName->setText(QStringLiteral("Camera :"));
    ResetControls();
    cmdConnect->setEnabled(true);
    cmdDisconnect->setEnabled(false);
    cmdSendParam->setEnabled(false);
    cmbCameraID->setProperty("locked", false);
    cmdSetCameraFormat->setEnabled(false);
    cmbCameraFormat->setEnabled(false);
    cmdSetCameraFrameRate->setEnabled(false);
}

// Reads the current value so that it can be sent back with the new flag, 1 when Auto is ticked and
// 2 otherwise. The slider is usable only in manual mode, and only after the set succeeds. This
// path sends the row index as 16 bits, while LoadFamily sends it as 32.
void frmCameraSettingZT8::AutoClicked(CameraFamily family, int p) {
    const CameraFamilyInfo &info = cameraFamilyInfo(family);
    const Row r = row(family, p);
    Variant current;
    if (!ExecCommand(info.getCommand, paramArray({cameraId(), Variant(qint16(p))}), current))
        return;
    const Variant value = cameraAnswerElement(current, 0);
    const bool ticked = r.autoBox->isChecked();
    Variant ignored;
    if (ExecCommand(info.setCommand,
                    paramArray({cameraId(), Variant(qint16(p)), value, Variant(qint32(ticked ? 1 : 2))}),
                    ignored))
        r.slider->setEnabled(!ticked);
}

// A Control row sends the value only in manual mode, with flag 2, and always updates its value
// box; a ProcAmp row always sends, with the flag taken from its Auto box.
void frmCameraSettingZT8::SliderChanged(CameraFamily family, int p) {
    const CameraFamilyInfo &info = cameraFamilyInfo(family);
    const Row r = row(family, p);
    const qint32 value = r.slider->value();
    Variant ignored;
    if (family == CameraFamily::Control) {
        if (!r.autoBox->isChecked())
            ExecCommand(info.setCommand,
                        paramArray({cameraId(), Variant(qint16(p)), Variant(value), Variant(qint32(2))}),
                        ignored);
        r.value->setText(QString::number(value));
        return;
    }
    r.value->setText(QString::number(value));
    ExecCommand(info.setCommand,
                paramArray({cameraId(), Variant(qint16(p)), Variant(value),
                            Variant(AutoFlag(r.autoBox->isChecked()))}),
                ignored);
}

// Captures what the window shows, with Auto states as 1 or 0; an empty list yields position -1.
CameraSettingSnapshot frmCameraSettingZT8::settingSnapshot() const {
    CameraSettingSnapshot s;
    s.cameraPosition = cmbCameraID->currentIndex();
    s.formatPosition = cmbCameraFormat->currentIndex();
    s.frameRateText = txtCameraFrameRate->text();
    for (size_t p = 0; p < sldCamCtrl.size(); ++p) {
        s.controlValues[p] = sldCamCtrl[p]->value();
        s.controlAuto[p] = chkCamCtrl[p]->isChecked() ? 1 : 0;
    }
    for (size_t p = 0; p < sldVideoProcAmp.size(); ++p) {
        s.procAmpValues[p] = sldVideoProcAmp[p]->value();
        s.procAmpAuto[p] = chkVideoProcAmp[p]->isChecked() ? 1 : 0;
    }
    return s;
}
