#include "tools/frmCapture.h"

#include "platform/AutomationError.h"

#include <QCloseEvent>
#include <QTimer>

namespace {
// Kept apart from the widget, which an unload deletes: the bound ID outlives the window.
qint32 g_captureImageId = 0;
} // namespace

frmCapture &frmCapture::Instance() {
    throw AutomationError(ErrNo::InvalidProcedureCall, QStringLiteral("Screen capture is not built yet"));
}

frmCapture::frmCapture(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmCapture")) {
    timRefresh = new QTimer(this);
    timRefresh->setInterval(100);
}

frmCapture::~frmCapture() = default;

qint32 frmCapture::ImageID() const {
    return g_captureImageId;
}

void frmCapture::setImageID(qint32 id) {
    g_captureImageId = id;
}

void frmCapture::Load() {}

bool frmCapture::QueryUnload(UnloadMode mode) {
    Q_UNUSED(mode);
    timRefresh->stop();
    return true;
}

void frmCapture::timRefresh_Timer() {}

void frmCapture::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}
