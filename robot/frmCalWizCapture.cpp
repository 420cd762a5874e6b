// Pages 1 and 2 of the calibration wizard: the camera and chessboard parameters, the live preview with
// the corners the provider finds, and the captured chessboard images with the base image.
#include "core/Twips.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "platform/AppPaths.h"
#include "platform/AutomationError.h"
#include "robot/CalWizCapture.h"
#include "robot/CalWizControls.h"
#include "robot/frmCalWiz.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <initializer_list>
#include <optional>

namespace {

using calwiz::button;
using calwiz::label;
using calwiz::textBox;

constexpr qint32 kInvalidPicture = 481;

// The check of an ID box's text: Camera ID numeric from 1 to 10, Image ID numeric.
bool passesIdCheck(const QLineEdit *box, bool cameraId) {
    return cameraId ? CalWizCapture::IsCameraIdText(box->text()) : CalWizCapture::IsImageIdText(box->text());
}

} // namespace

void frmCalWiz::buildCapturePages(QWidget *page1, QWidget *page2) {
    // Page 1: the camera and the chessboard.
    label(QStringLiteral("Camera ID#8044"), page1, twipsToPx(600, 1050, 1455, 255));
    txtCameraID = textBox("txtCameraID", QStringLiteral("1"), page1, twipsToPx(2160, 1020, 1215, 300));
    fraCalCamera = new QGroupBox(QStringLiteral("Calibrate Camera#8033"), page1);
    fraCalCamera->setObjectName(QStringLiteral("fraCalCamera"));
    fraCalCamera->setGeometry(twipsToPx(480, 1680, 6480, 2400));
    label(QStringLiteral("Input ID#8035"), fraCalCamera, twipsToPx(360, 510, 1215, 255));
    txtSaveID = textBox("txtSaveID", QStringLiteral("101"), fraCalCamera, twipsToPx(1680, 480, 1215, 300));
    txtSaveID->setToolTip(QStringLiteral("Top chessboard image ID#8034"));
    label(QStringLiteral("Width#8037"), fraCalCamera, twipsToPx(360, 1110, 1215, 255));
    txtCALCamW = textBox("txtCALCamW", QStringLiteral("14"), fraCalCamera, twipsToPx(1680, 1080, 1215, 300));
    label(QStringLiteral("Height#8038"), fraCalCamera, twipsToPx(3480, 1110, 1215, 255));
    txtCALCamH = textBox("txtCALCamH", QStringLiteral("11"), fraCalCamera, twipsToPx(4800, 1080, 1215, 300));
    label(QStringLiteral("Size#8039"), fraCalCamera, twipsToPx(360, 1710, 1215, 255));
    txtCALCamSize =
        textBox("txtCALCamSize", QStringLiteral("10"), fraCalCamera, twipsToPx(1680, 1680, 1215, 300));
    label(QStringLiteral("Flag#8036"), fraCalCamera, twipsToPx(3480, 1710, 1215, 255));
    txtCALCamFlag =
        textBox("txtCALCamFlag", QStringLiteral("1"), fraCalCamera, twipsToPx(4800, 1680, 1215, 300));

    // Page 2: the preview on the left, the captures on the right.
    label(QStringLiteral("Current Image#8030"), page2, twipsToPx(120, 690, 2400, 255));
    picCamera = new QLabel(page2);
    picCamera->setObjectName(QStringLiteral("picCamera"));
    picCamera->setGeometry(twipsToPx(120, 960, 4845, 3645));
    picCamera->setFrameShape(QFrame::Box);
    picCamera->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label(QStringLiteral("Image ID#8032"), page2, twipsToPx(120, 4800, 915, 255));
    txtCurImgID = textBox("txtCurImgID", QStringLiteral("1"), page2, twipsToPx(1080, 4770, 915, 300));
    cmdChangeCurImgID =
        button("cmdChangeCurImgID", QStringLiteral("Change#8027"), page2, twipsToPx(2100, 4755, 1095, 330));

    label(QStringLiteral("ImageList#8029"), page2, twipsToPx(5160, 690, 2160, 255));
    lstCALView = new QListWidget(page2);
    lstCALView->setObjectName(QStringLiteral("lstCALView"));
    lstCALView->setGeometry(twipsToPx(5160, 960, 2160, 1395));
    lstCALView->setSelectionMode(QAbstractItemView::SingleSelection);
    label(QStringLiteral("Base Image ID#8028"), page2, twipsToPx(5160, 2460, 2160, 255));
    cmbTopID = new QComboBox(page2);
    cmbTopID->setObjectName(QStringLiteral("cmbTopID"));
    cmbTopID->setGeometry(twipsToPx(5160, 2730, 2160, 330));
    imgCALView = new QLabel(page2);
    imgCALView->setObjectName(QStringLiteral("imgCALView"));
    imgCALView->setGeometry(twipsToPx(5160, 3180, 1605, 1200));
    imgCALView->setFrameShape(QFrame::Box);
    imgCALView->setScaledContents(true);
    cmdAddImage = button("cmdAddImage", QStringLiteral("Add#8025"), page2, twipsToPx(5160, 4755, 1020, 330));
    cmdDeleteImage =
        button("cmdDeleteImage", QStringLiteral("Delete#8026"), page2, twipsToPx(6300, 4755, 1020, 330));

    timRefresh = new QTimer(this);
    timRefresh->setInterval(50);
    connect(timRefresh, &QTimer::timeout, this, &frmCalWiz::timRefresh_Timer);

    connect(cmdChangeCurImgID, &QPushButton::clicked, this, &frmCalWiz::cmdChangeCurImgID_Click);
    connect(cmdAddImage, &QPushButton::clicked, this, &frmCalWiz::cmdAddImage_Click);
    connect(cmdDeleteImage, &QPushButton::clicked, this, &frmCalWiz::cmdDeleteImage_Click);
    connect(lstCALView, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_bListByCode)
            lstCALView_Click();
    });
    // Only the user's choice: the wizard's own changes of the list run nothing.
    connect(cmbTopID, &QComboBox::activated, this, [this] { cmbTopID_Click(); });

    for (QWidget *w : std::initializer_list<QWidget *>{txtCameraID, txtCurImgID})
        w->installEventFilter(this);
    guardIdBoxes();
}

// --- The checks of the two ID boxes -------------------------------------------------------------------

bool frmCalWiz::checkIdBox(QLineEdit *box) {
    if (passesIdCheck(box, box == txtCameraID)) {
        if (m_pendingIdBox == box)
            m_pendingIdBox = nullptr;
        return true;
    }
    box->setFocus();
    box->selectAll();
    return false;
}

bool frmCalWiz::txtCameraID_Validate() {
    return checkIdBox(txtCameraID);
}

bool frmCalWiz::txtCurImgID_Validate() {
    return checkIdBox(txtCurImgID);
}

bool frmCalWiz::skipsIdCheck(const QObject *widget) const {
    // Back and Cancel leave a page whatever its boxes hold.
    for (size_t i = 0; i < cmdBack.size(); ++i) {
        if ((cmdBack[i] && widget == cmdBack[i]) || (cmdCancel[i] && widget == cmdCancel[i]))
            return true;
    }
    return cmdOK && widget == cmdOK;
}

void frmCalWiz::guardIdBoxes() {
    // The frame's buttons are made before the pages.
    for (QWidget *w : std::initializer_list<QWidget *>{
             cmdNext[1], cmdNext[2], txtSaveID, txtCALCamW, txtCALCamH, txtCALCamSize, txtCALCamFlag,
             cmdChangeCurImgID, lstCALView, cmbTopID, cmdAddImage, cmdDeleteImage}) {
        if (w)
            w->installEventFilter(this);
    }
    if (lstCALView)
        lstCALView->viewport()->installEventFilter(this);
}

void frmCalWiz::pullBackToIdBox() {
    QLineEdit *box = m_pendingIdBox;
    if (!box)
        return;
    if (!box->isVisible()) {
        // Its page was left (Back, Cancel): it is checked again when the focus next leaves it.
        m_pendingIdBox = nullptr;
        return;
    }
    // Back and Cancel keep the focus they took; another window (a box) leaves it alone.
    if (!isActiveWindow() || skipsIdCheck(QApplication::focusWidget()))
        return;
    checkIdBox(box);
}

bool frmCalWiz::captureEvent(QObject *watched, QEvent *event) {
    QLineEdit *box =
        watched == txtCameraID || watched == txtCurImgID ? static_cast<QLineEdit *>(watched) : nullptr;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (!box && m_pendingIdBox) {
            // Keys that moved on from Back or Cancel reach no other control.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                QTimer::singleShot(0, this, [this] { pullBackToIdBox(); });
        }
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Tab leaves the box; Enter would press the dialog's default button.
        if (box &&
            (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !checkIdBox(box))
            return true;
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (box && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible() &&
            !passesIdCheck(box, box == txtCameraID)) {
            m_pendingIdBox = box;
            // Once the move is done, the focus goes back unless Back or Cancel took it.
            QTimer::singleShot(0, this, [this] { pullBackToIdBox(); });
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The click that took the focus from a failing box, or that left the focus in it (a control
        // that takes none), does nothing more.
        QLineEdit *owed = m_pendingIdBox;
        if (QWidget *focus = QApplication::focusWidget();
            !owed && (focus == txtCameraID || focus == txtCurImgID))
            owed = static_cast<QLineEdit *>(focus);
        if (!box && owed && !skipsIdCheck(watched) && owed->isVisible() && !checkIdBox(owed))
            return true;
        break;
    }
    default:
        break;
    }
    return false;
}

// --- The capture page ---------------------------------------------------------------------------------

void frmCalWiz::InitImageCapturePage() {
    m_lImgCount = 0;
    {
        const QScopedValueRollback<bool> byCode(m_bListByCode, true);
        lstCALView->clear();
    }
    cmbTopID->clear();
    imgCALView->clear();
    m_colImages.clear();
    if (cmdNext[2])
        cmdNext[2]->setEnabled(false);
    if (!m_oImgFile)
        throw AutomationError(ErrNo::ObjectNotSet);
    m_oImgFile->SetID(Variant(txtCameraID->text()));
    txtCurImgID->setText(txtCameraID->text());
}

void frmCalWiz::UpdateImagePageButtons() {
    if (cmdNext[2])
        cmdNext[2]->setEnabled(CalWizCapture::NextAllowed(lstCALView->count(), cmbTopID->currentIndex()));
}

void frmCalWiz::ShowCapturedImage(const Variant &bytes) {
    if (bytes.vt() != (VT_ARRAY | VT_UI1))
        throw AutomationError(ErrNo::TypeMismatch);
    WriteWholeFile(AppFile(QStringLiteral("Temp.bmp")), bytes.array().bytes());
    // The picture is made from the bytes just written, so it is the file's picture without reading it.
    const QImage picture = PictureFromBytes(bytes);
    if (picture.isNull())
        throw AutomationError(kInvalidPicture, QStringLiteral("Invalid picture"));
    imgCALView->setPixmap(QPixmap::fromImage(picture));
}

int frmCalWiz::selectedCapture() const {
    const QList<QListWidgetItem *> selected = lstCALView->selectedItems();
    return selected.isEmpty() ? -1 : lstCALView->row(selected.first());
}

void frmCalWiz::chooseBaseImage(const QString &key) {
    // A drop-down list picks an entry by itself when its entries change.
    cmbTopID->setCurrentIndex(key.isEmpty() ? -1 : cmbTopID->findText(key));
}

void frmCalWiz::cmdAddImage_Click() {
    std::optional<qint32> previousId;
    try {
        if (!m_oImgFile)
            throw AutomationError(ErrNo::ObjectNotSet);
        const CalWizCapture::CaptureCalls capture =
            CalWizCapture::CaptureImage(*m_oImgFile, txtSaveID->text(), txtCALCamW->text(),
                                        txtCALCamH->text(), txtCALCamFlag->text(), previousId);
        if (capture.found) {
            const QString base = cmbTopID->currentIndex() >= 0 ? cmbTopID->currentText() : QString();
            const QString key = CalWizCapture::AppendCapture(m_colImages, m_lImgCount, capture.bytes);
            {
                const QScopedValueRollback<bool> byCode(m_bListByCode, true);
                lstCALView->addItem(key);
            }
            cmbTopID->addItem(key);
            chooseBaseImage(base);
        } else {
            Services::messageBox().show(ResStr(Variant(qint32(8054))), MsgBox::OKOnly, g_strAppTitle);
        }
        // The box above runs a modal loop: a lost bus may have unloaded the wizard meanwhile.
        if (!m_oImgFile)
            return;
        ShowCapturedImage(capture.drawn);
        UpdateImagePageButtons();
        m_oImgFile->SetID(Variant(*previousId));
    } catch (...) {
        const AutomationError error = currentAutomationError();
        if (previousId && m_oImgFile)
            PassOver([&] { m_oImgFile->SetID(Variant(*previousId)); });
        // A capture that went in before the failure (the thumbnail's file, say) still counts for Next.
        UpdateImagePageButtons();
        ShowCommandError(error, 0);
    }
}

void frmCalWiz::cmdDeleteImage_Click() {
    try {
        const int i = selectedCapture();
        if (i >= 0) {
            if (i >= m_colImages.size())
                throw AutomationError(ErrNo::InvalidProcedureCall);
            const QString base = cmbTopID->currentIndex() >= 0 ? cmbTopID->currentText() : QString();
            {
                const QScopedValueRollback<bool> byCode(m_bListByCode, true);
                delete lstCALView->takeItem(i);
                // No entry is selected after the selected one went.
                lstCALView->clearSelection();
                lstCALView->setCurrentItem(nullptr);
            }
            cmbTopID->removeItem(i);
            chooseBaseImage(base == m_colImages.at(i).first ? QString() : base);
            m_colImages.removeAt(i);
        }
        UpdateImagePageButtons();
    } catch (...) {
        ShowCommandError(currentAutomationError(), 0);
    }
}

void frmCalWiz::lstCALView_Click() {
    try {
        if (m_colImages.isEmpty())
            return;
        const int i = selectedCapture();
        if (i < 0)
            return;
        const std::optional<Variant> bytes =
            CalWizCapture::FindCapture(m_colImages, lstCALView->item(i)->text());
        if (!bytes)
            throw AutomationError(ErrNo::InvalidProcedureCall);
        ShowCapturedImage(*bytes);
    } catch (...) {
        // The click reports as Add does, for the same failures.
        ShowCommandError(currentAutomationError(), 0);
    }
}

void frmCalWiz::cmbTopID_Click() {
    UpdateImagePageButtons();
}

void frmCalWiz::cmdChangeCurImgID_Click() {
    try {
        if (!m_oImgFile)
            throw AutomationError(ErrNo::ObjectNotSet);
        m_oImgFile->SetID(Variant(txtCurImgID->text()));
    } catch (...) {
        ShowCommandError(currentAutomationError(), 0);
    }
}

void frmCalWiz::timRefresh_Timer() {
    if (!m_oImgFile)
        return;
    try {
        const Variant preview = CalWizCapture::PreviewTick(*m_oImgFile, ImgSlotCount(), txtCALCamW->text(),
                                                           txtCALCamH->text(), txtCALCamFlag->text());
        const QImage picture = PictureFromBytes(preview);
        if (picture.isNull())
            picCamera->clear();
        else
            picCamera->setPixmap(QPixmap::fromImage(picture));
    } catch (...) {
        // The preview fails silently and shows nothing while it fails.
        picCamera->clear();
    }
}
