// The result overlay drawn in memory -2 and the link of the window's picture to the main screen.
#include "imagewin/frmImage.h"

Variant frmImage::DrawResultOverlay() {
    return Variant();
}

bool frmImage::CanDrawResult() {
    return true;
}

void frmImage::UpdateMainScreen() {}

void frmImage::chkToMain_Click() {}
