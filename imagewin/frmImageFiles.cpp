// Loading a file's bytes into the image memory and saving the memory's bytes to a file.
#include "imagewin/frmImage.h"
#include "platform/AutomationError.h"

void frmImage::LoadImageFile(const QString &strPath) {
    Q_UNUSED(strPath);
    throw AutomationError(ErrNo::InvalidProcedureCall);
}

void frmImage::SaveImageFile(const QString &strPath) {
    Q_UNUSED(strPath);
    throw AutomationError(ErrNo::InvalidProcedureCall);
}
