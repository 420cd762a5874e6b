// The image window's tool buttons: save, load and clear the image, its histogram window, the capture
// window.
#include "core/FrameLink.h"
#include "core/clsLogMsg.h"
#include "core/modLocale.h"
#include "core/modMain.h"
#include "imagewin/frmImage.h"
#include "platform/AutomationError.h"
#include "tools/frmCapture.h"
#include "tools/frmHistogram.h"

#include <QPushButton>
#include <QTimer>

namespace {

const QString kBitmapFilter = QStringLiteral("Bitmap file(*.bmp)|*.bmp");

// The error line of the failure being handled; a cancelled dialog is no failure and writes nothing.
void writeFailure() {
    const AutomationError error = currentAutomationError();
    if (error.number() != ErrNo::DialogCancelled)
        g_oLogMsg->WriteErrorLogMsg(error);
}

} // namespace

void frmImage::connectTools() {
    connect(cmdSaveImage, &QPushButton::clicked, this, &frmImage::cmdSaveImage_Click);
    connect(cmdLoadImage, &QPushButton::clicked, this, &frmImage::cmdLoadImage_Click);
    connect(cmdClearImage, &QPushButton::clicked, this, &frmImage::cmdClearImage_Click);
    connect(cmdHist, &QPushButton::clicked, this, &frmImage::cmdHist_Click);
    connect(cmdCapture, &QPushButton::clicked, this, &frmImage::cmdCapture_Click);
    connect(cmdPutRCValue, &QPushButton::clicked, this, &frmImage::cmdPutRCValue_Click);
}

void frmImage::cmdSaveImage_Click() {
    try {
        // Without CancelError the dialog would hand back the last file name on Cancel.
        dlgCommon.CancelError = true;
        dlgCommon.Flags = CommonDialog::OverwritePrompt;
        dlgCommon.Filter = kBitmapFilter;
        dlgCommon.ShowSave();
        SaveImageFile(dlgCommon.FileName);
    } catch (...) {
        writeFailure();
    }
}

void frmImage::cmdLoadImage_Click() {
    try {
        dlgCommon.CancelError = true;
        dlgCommon.Flags = 0;
        dlgCommon.Filter = kBitmapFilter;
        dlgCommon.ShowOpen();
        LoadImageFile(dlgCommon.FileName);
    } catch (...) {
        writeFailure();
    }
}

void frmImage::cmdClearImage_Click() {
    try {
        g_oLogMsg->WriteLogMsg(m_strLogPrefix + QStringLiteral(".put_Value(") +
                               g_oLogMsg->Variant2Log(Variant()) + QLatin1Char(')'));
        m_ImageFile->SetValue(Variant());
        g_oLogMsg->WriteLogMsg(QStringLiteral("Succeeded."));
    } catch (...) {
        g_oLogMsg->WriteErrorLogMsg();
    }
}

void frmImage::cmdHist_Click() {
    try {
        FrameLink *frame = Frame();
        if (!frame)
            throw AutomationError(ErrNo::ObjectNotSet, QStringLiteral("No frame holds the histogram window"));
        if (!m_frmHistogram) {
            auto *histogram = new frmHistogram;
            try {
                frame->AddChildWindow(histogram, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
            } catch (...) {
                // Not yet owned by the frame.
                delete histogram;
                throw;
            }
            m_frmHistogram = histogram;
            m_frmHistogram->Load();
            m_frmHistogram->setWindowTitle(ResStrFormat(Variant(qint32(2023)), {Variant(windowTitle())}));
        }
        frame->ShowChildWindow(m_frmHistogram);
    } catch (...) {
        // The window goes on without its histogram; nothing is reported.
    }
}

void frmImage::cmdCapture_Click() {
    try {
        frmCapture &capture = frmCapture::Instance();
        capture.setImageID(m_lID);
        if (!capture.isVisible())
            capture.show();
        capture.timRefresh->start();
    } catch (...) {
        g_oLogMsg->WriteErrorLogMsg();
    }
}

void frmImage::FormUnload() {
    // A histogram window that Close All unloaded first is already gone: the pointer is null then.
    if (!m_frmHistogram)
        return;
    try {
        Forms::Unload(m_frmHistogram, vbFormCode);
    } catch (...) {
        // The image window goes regardless.
    }
}
