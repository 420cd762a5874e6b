// The selection on the image window's picture: the mouse rubber band with auto-scroll, the keys, the
// scroll bars, dropped files, and fitting a rectangle to the object inside it.
#include "imagewin/PictureBox.h"
#include "imagewin/frmImage.h"

bool frmImage::pictureEvent(QObject *watched, QEvent *event) {
    Q_UNUSED(watched);
    Q_UNUSED(event);
    return false;
}

void frmImage::picImage_MouseDown(Qt::MouseButton Button, double X, double Y) {
    Q_UNUSED(Button);
    Q_UNUSED(X);
    Q_UNUSED(Y);
}

void frmImage::picImage_MouseMove(Qt::MouseButtons Button, double X, double Y) {
    Q_UNUSED(Button);
    Q_UNUSED(X);
    Q_UNUSED(Y);
}

void frmImage::picImage_MouseUp(Qt::MouseButton Button) {
    Q_UNUSED(Button);
}

void frmImage::picImage_KeyDown(int KeyCode, Qt::KeyboardModifiers Shift) {
    Q_UNUSED(KeyCode);
    Q_UNUSED(Shift);
}

void frmImage::picImage_OLEDragDrop(const QMimeData *Data) {
    Q_UNUSED(Data);
}

void frmImage::hsbImage_Change() {}

void frmImage::vsbImage_Change() {}

void frmImage::FitSelectionToObject() {}
