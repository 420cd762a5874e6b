#include "tools/frmCameraSetting.h"

#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AutomationError.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "tools/clsRegKey.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace {

const QString kValueName = QStringLiteral("Parameter");

QLabel *rightLabel(const QString &text, QWidget *parent, const QRect &twips) {
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(twipsToPx(twips));
    return label;
}

QLineEdit *numberBox(const QString &name, const QString &text, QWidget *parent, const QRect &twips) {
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    box->setGeometry(twipsToPx(twips));
    return box;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent, const QRect &twips) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(twipsToPx(twips));
    b->setAutoDefault(false);
    return b;
}

// A registry result as the failure box shows it; the store names its file for a corrupt or unwritable one.
AutomationError registryFailure(qint32 result) {
    QString description;
    if (result == RegResult::Corrupt || result == RegResult::IoFailed)
        description = Registry::service().lastErrorDescription();
    if (description.isEmpty())
        description = registryResultText(result);
    return AutomationError(result, description);
}

// The design's places suit the narrower font they were drawn with. A control whose text needs more room
// grows just enough, within its parent: a right-aligned label to the left, anything else to the right.
void growToText(QWidget *w, bool leftwards) {
    const int needed = w->sizeHint().width();
    if (needed <= w->width())
        return;
    QRect r = w->geometry();
    if (leftwards)
        r.setLeft(qMax(0, r.right() + 1 - needed));
    else
        r.setWidth(qMin(needed, w->parentWidget()->width() - r.left()));
    w->setGeometry(r);
}

} // namespace

void frmCameraSetting::ShowModal(QWidget *owner) {
    // A dialog with an owner is centred on it when it first shows.
    auto *dialog = new frmCameraSetting(owner);
    dialog->exec();
}

frmCameraSetting::frmCameraSetting(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      Form(this, QStringLiteral("frmCameraSetting")) {
    setWindowTitle(QStringLiteral("Camera Settings#7000"));
    setFixedSize(twipsToPx(4785), twipsToPx(2715));

    Label1 = rightLabel(QStringLiteral("DefaultCamera :#7011"), this, QRect(300, 210, 1245, 255));
    Label1->setObjectName(QStringLiteral("Label1"));
    txtDefCam =
        numberBox(QStringLiteral("txtDefCam"), QStringLiteral("1"), this, QRect(1620, 150, 1005, 300));

    fraMem = new QGroupBox(QStringLiteral("Image Memory#7001"), this);
    fraMem->setObjectName(QStringLiteral("fraMem"));
    fraMem->setGeometry(twipsToPx(120, 570, 2625, 1155));
    Label4 = rightLabel(QStringLiteral("Image Max :#7003"), fraMem, QRect(180, 360, 1245, 255));
    Label4->setObjectName(QStringLiteral("Label4"));
    txtImgMax =
        numberBox(QStringLiteral("txtImgMax"), QStringLiteral("200"), fraMem, QRect(1500, 300, 1005, 300));
    Label5 = rightLabel(QStringLiteral("DB Max :#7002"), fraMem, QRect(180, 750, 1245, 255));
    Label5->setObjectName(QStringLiteral("Label5"));
    txtDBMax =
        numberBox(QStringLiteral("txtDBMax"), QStringLiteral("100"), fraMem, QRect(1500, 690, 1005, 300));

    fraSetting = new QGroupBox(QStringLiteral("Camera ID :  #7006"), this);
    fraSetting->setObjectName(QStringLiteral("fraSetting"));
    fraSetting->setGeometry(twipsToPx(2820, 180, 1845, 1545));
    chkDisable = new QCheckBox(QStringLiteral("Disable#7007"), fraSetting);
    chkDisable->setObjectName(QStringLiteral("chkDisable"));
    chkDisable->setGeometry(twipsToPx(180, 360, 945, 255));
    cmdSetFilter = button(QStringLiteral("cmdSetFilter"), QStringLiteral("Filter#7008"), fraSetting,
                          QRect(150, 720, 1215, 315));
    cmdSetPin = button(QStringLiteral("cmdSetPin"), QStringLiteral("Pin#7009"), fraSetting,
                       QRect(150, 1110, 1215, 315));
    // The camera list sits on the frame's caption line, so it belongs to the dialog and lies above it.
    cmbCamID = new QComboBox(this);
    cmbCamID->setObjectName(QStringLiteral("cmbCamID"));
    cmbCamID->setGeometry(twipsToPx(3930, 150, 645, 300));
    for (int camera = 1; camera <= kCameraCount; ++camera)
        cmbCamID->addItem(QString::number(camera));
    cmbCamID->raise();

    Label3 = new QLabel(
        QStringLiteral("(*) All options are applied after restarting all programs using Vexa provider.#7010"),
        this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setGeometry(twipsToPx(180, 1770, 4455, 405));

    OKButton =
        button(QStringLiteral("OKButton"), QStringLiteral("OK#7005"), this, QRect(2130, 2280, 1215, 345));
    OKButton->setDefault(true);
    CancelButton = button(QStringLiteral("CancelButton"), QStringLiteral("Cancel#7004"), this,
                          QRect(3420, 2280, 1215, 345));
    // A click on OK or Cancel leaves the focus where it is: OK checks every box itself, and Cancel checks
    // none.
    OKButton->setFocusPolicy(Qt::TabFocus);
    CancelButton->setFocusPolicy(Qt::TabFocus);

    // A box that fails its check keeps the focus: a click elsewhere first checks it.
    for (QWidget *w : watchedControls())
        w->installEventFilter(this);

    connect(OKButton, &QPushButton::clicked, this, &frmCameraSetting::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmCameraSetting::CancelButton_Click);
    connect(cmdSetFilter, &QPushButton::clicked, this, &frmCameraSetting::cmdSetFilter_Click);
    connect(cmdSetPin, &QPushButton::clicked, this, &frmCameraSetting::cmdSetPin_Click);
    connect(cmbCamID, &QComboBox::currentIndexChanged, this, &frmCameraSetting::cmbCamID_Click);
    connect(chkDisable, &QCheckBox::toggled, this, &frmCameraSetting::chkDisable_Click);
}

frmCameraSetting::~frmCameraSetting() {
    // The children go after this object; none may call back into it on the way.
    for (QWidget *w : watchedControls())
        w->removeEventFilter(this);
    disconnect(cmbCamID, nullptr, this, nullptr);
    disconnect(chkDisable, nullptr, this, nullptr);
}

QList<QWidget *> frmCameraSetting::watchedControls() const {
    return {txtDefCam, txtImgMax, txtDBMax, cmbCamID, chkDisable, cmdSetFilter, cmdSetPin};
}

// --- Showing -------------------------------------------------------------------------------------------

void frmCameraSetting::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // A window restored by the window system is not shown anew.
    if (!event->spontaneous())
        ShowSettings();
}

void frmCameraSetting::ShowSettings() {
    LocalizeForm(this, Variant(QString()));
    FitTexts();
    CameraParameter settings;
    std::optional<AutomationError> failure;
    {
        clsRegKey key;
        qint32 result = key.OpenReg(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), RegAccess::Read);
        Variant value;
        if (result == RegResult::Success)
            result = key.QueryValue(value, kValueName);
        if (result == RegResult::Success) {
            try {
                ParseCameraParameter(value.toBstr(), settings);
            } catch (...) {
                failure = currentAutomationError();
            }
        } else if (result == RegResult::Corrupt) {
            // A missing key or value leaves the defaults silently; a store that cannot be read is told.
            failure = registryFailure(result);
        }
        key.CloseReg();
    }
    txtImgMax->setText(settings.imgMax);
    txtDBMax->setText(settings.imgDbMax);
    txtDefCam->setText(settings.defaultCamera);
    m_lSavedImgMax = settings.savedImgMax;
    m_lSavedImgDBMax = settings.savedImgDbMax;
    m_lSavedDefaultCamera = settings.savedDefaultCamera;
    m_bCameraDisable = settings.cameraDisable;
    m_lFormatType = settings.formatType;
    if (failure)
        ShowCommandError(*failure);

    // Choosing the index already chosen raises no Click, so camera 1's flag is shown here as well.
    cmbCamID->setCurrentIndex(0);
    cmbCamID_Click();
    m_bModified = false;
}

void frmCameraSetting::FitTexts() {
    for (QLabel *label : {Label1, Label4, Label5})
        growToText(label, true);
    for (QWidget *w : std::initializer_list<QWidget *>{chkDisable, cmdSetFilter, cmdSetPin, cmbCamID,
                                                       OKButton, CancelButton})
        growToText(w, false);
    // The note wraps onto its lines; the last one keeps its descenders.
    const int height = Label3->heightForWidth(Label3->width());
    if (height > Label3->height())
        Label3->resize(Label3->width(), qMin(height, OKButton->y() - Label3->y()));
}

// --- Handlers ------------------------------------------------------------------------------------------

void frmCameraSetting::cmbCamID_Click() {
    const int index = cmbCamID->currentIndex();
    if (index >= 0 && index < kCameraCount)
        chkDisable->setChecked(m_bCameraDisable[size_t(index)]);
}

void frmCameraSetting::chkDisable_Click() {
    const int index = cmbCamID->currentIndex();
    if (index < 0 || index >= kCameraCount)
        return;
    const bool ticked = chkDisable->isChecked();
    if (ticked != m_bCameraDisable[size_t(index)])
        m_bModified = true;
    m_bCameraDisable[size_t(index)] = ticked;
}

void frmCameraSetting::cmdSetFilter_Click() {
    try {
        if (!g_oIpr)
            throw AutomationError(ErrNo::ObjectNotSet);
        g_oIpr->Execute(QStringLiteral("OpenFilterProperty"),
                        Variant(VariantArray::fromList(VT_VARIANT, {Variant(cmbCamID->currentText()),
                                                                    Variant(static_cast<qint32>(winId()))})));
    } catch (...) {
        ShowCommandError(currentAutomationError());
    }
}

void frmCameraSetting::cmdSetPin_Click() {
    try {
        if (!g_oIpr)
            throw AutomationError(ErrNo::ObjectNotSet);
        const Variant answer = g_oIpr->Execute(
            QStringLiteral("OpenPinProperty"),
            Variant(VariantArray::fromList(
                VT_VARIANT, {Variant(cmbCamID->currentText()), Variant(static_cast<qint32>(winId()))})));
        const qint32 type = answer.toI4();
        const qint32 camera = Variant(cmbCamID->currentText()).toI4();
        if (camera < 1 || camera > kCameraCount)
            throw AutomationError(ErrNo::SubscriptOutOfRange);
        if (type != m_lFormatType[size_t(camera - 1)])
            m_bModified = true;
        m_lFormatType[size_t(camera - 1)] = type;
    } catch (...) {
        ShowCommandError(currentAutomationError());
    }
}

void frmCameraSetting::OKButton_Click() {
    try {
        // Enter never moves the focus out of a box, so each box is checked here; raw texts never reach
        // the registry.
        for (QLineEdit *box : {txtDefCam, txtImgMax, txtDBMax}) {
            if (!ValidateBox(box))
                return;
        }
        const int index = cmbCamID->currentIndex();
        if (index >= 0 && index < kCameraCount)
            m_bCameraDisable[size_t(index)] = chkDisable->isChecked();
        if (Variant(txtDefCam->text()).toR8() != m_lSavedDefaultCamera ||
            Variant(txtImgMax->text()).toR8() != m_lSavedImgMax ||
            Variant(txtDBMax->text()).toR8() != m_lSavedImgDBMax)
            m_bModified = true;
        if (m_bModified) {
            const int answer = Services::messageBox().show(
                ResStr(Variant(qint32(1097))), MsgBox::YesNoCancel | MsgBox::Question, g_strAppTitle);
            if (answer == MsgBox::Cancel)
                return;
            // A save that fails has shown its box; the edits stay for another try.
            if (answer == MsgBox::Yes && !SaveSettings())
                return;
        }
    } catch (...) {
        ShowCommandError(currentAutomationError());
    }
    Forms::Unload(this, vbFormCode);
}

bool frmCameraSetting::SaveSettings() {
    const QString value = ComposeCameraParameter(txtImgMax->text(), txtDBMax->text(), txtDefCam->text(),
                                                 m_bCameraDisable, m_lFormatType);
    clsRegKey key;
    qint32 result = key.OpenReg(HKEY_CLASSES_ROOT, ozarProviderKeyPath(), RegAccess::AllAccess);
    if (result == RegResult::Success)
        result = key.SetValue(Variant(value), kValueName);
    key.CloseReg();
    if (result == RegResult::Success)
        return true;
    ShowCommandError(registryFailure(result));
    return false;
}

void frmCameraSetting::CancelButton_Click() {
    Forms::Unload(this, vbFormCode);
}

void frmCameraSetting::reject() {
    CancelButton_Click();
}

void frmCameraSetting::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}

// --- Checks when the focus leaves a box ----------------------------------------------------------------

std::optional<QString> frmCameraSetting::CheckedText(QLineEdit *box) const {
    return box == txtDefCam ? CheckDefaultCameraText(box->text()) : CheckMemoryMaxText(box->text());
}

bool frmCameraSetting::ValidateBox(QLineEdit *box) {
    if (const std::optional<QString> text = CheckedText(box)) {
        if (box->text() != *text)
            box->setText(*text);
        return true;
    }
    m_bRestoringFocus = true;
    box->setFocus(Qt::OtherFocusReason);
    m_bRestoringFocus = false;
    box->selectAll();
    return false;
}

bool frmCameraSetting::eventFilter(QObject *watched, QEvent *event) {
    QLineEdit *box = nullptr;
    if (watched == txtDefCam || watched == txtImgMax || watched == txtDBMax)
        box = static_cast<QLineEdit *>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (box && (key == Qt::Key_Tab || key == Qt::Key_Backtab) && !ValidateBox(box))
            return true;
        break;
    }
    case QEvent::FocusOut: {
        // Only a move to another control checks: a change of the active window (a message box, the
        // provider's dialog) does not, nor does the move back into a box that failed.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (!box || m_bRestoringFocus || reason == Qt::ActiveWindowFocusReason ||
            reason == Qt::PopupFocusReason || !isVisible())
            break;
        if (const std::optional<QString> text = CheckedText(box)) {
            if (box->text() != *text)
                box->setText(*text);
        } else if (!m_leavingBox) {
            // The focus comes back once the move is done.
            m_leavingBox = box;
            QTimer::singleShot(0, this, [this] {
                const QPointer<QLineEdit> back = m_leavingBox;
                m_leavingBox = nullptr;
                if (back && back->isVisible())
                    ValidateBox(back);
            });
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The click that took the focus from a box that failed does nothing more.
        if (m_leavingBox && watched != m_leavingBox && !ValidateBox(m_leavingBox))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
