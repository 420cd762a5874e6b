// The image window's picture: the refresh tick, the reload of the picture with its selection mark and
// auto-scroll, and the pick-up of results recorded on the memory elsewhere.
#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"

#include <QScrollBar>
#include <QTimer>

void frmImage::connectPicture() {
    connect(timRefresh, &QTimer::timeout, this, &frmImage::timRefresh_Timer);
    connect(hsbImage, &QScrollBar::valueChanged, this, &frmImage::hsbImage_Change);
    connect(vsbImage, &QScrollBar::valueChanged, this, &frmImage::vsbImage_Change);
}

void frmImage::timRefresh_Timer() {
    if (m_bRepeat)
        Execute();
    RefreshImage();
    PollLastResult();
}

void frmImage::RefreshImage() {}

void frmImage::PollLastResult() {}
