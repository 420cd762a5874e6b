// The image window's tool buttons: save, load and clear the image, its histogram window, the capture
// window.
#include "imagewin/frmImage.h"
#include "tools/frmCapture.h"
#include "tools/frmHistogram.h"

#include <QPushButton>

void frmImage::connectTools() {}

void frmImage::cmdSaveImage_Click() {}

void frmImage::cmdLoadImage_Click() {}

void frmImage::cmdClearImage_Click() {}

void frmImage::cmdHist_Click() {}

void frmImage::cmdCapture_Click() {}

void frmImage::FormUnload() {
    if (m_frmHistogram)
        Forms::Unload(m_frmHistogram, vbFormCode);
}
