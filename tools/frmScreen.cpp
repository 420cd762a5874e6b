#include "tools/frmScreen.h"

#include <QCloseEvent>
#include <QTimer>

frmScreen::frmScreen(QWidget *parent) : QWidget(parent), Form(this, QStringLiteral("frmScreen")) {
    timRefresh = new QTimer(this);
    timRefresh->setInterval(100);
    connect(timRefresh, &QTimer::timeout, this, &frmScreen::timRefresh_Timer);
}

frmScreen::~frmScreen() = default;

void frmScreen::Load() {}

bool frmScreen::QueryUnload(UnloadMode mode) {
    // The user's close only hides the view; every other unload goes through.
    if (mode == vbFormControlMenu) {
        if (frameWidget())
            frameWidget()->hide();
        return false;
    }
    timRefresh->stop();
    return true;
}

void frmScreen::SetOzarFile(qint32 lImageID, qint32 lDisplayID) {
    m_lImageID = lImageID;
    m_lDisplayID = lDisplayID;
    if (lImageID != 0)
        timRefresh->start();
    else
        timRefresh->stop();
}

void frmScreen::mnuRotItem_Click(int Index) {
    Q_UNUSED(Index);
}

void frmScreen::mnuGridItem_Click(int Index) {
    Q_UNUSED(Index);
}

void frmScreen::timRefresh_Timer() {}

void frmScreen::closeEvent(QCloseEvent *event) {
    if (closedByUser())
        event->accept();
    else
        event->ignore();
}
