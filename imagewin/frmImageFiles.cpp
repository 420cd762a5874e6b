// Loading a file's bytes into the image memory and saving the memory's bytes to a file.
#include "core/modMain.h"
#include "imagewin/frmImage.h"
#include "platform/AutomationError.h"
#include "platform/WholeFile.h"

#include <QFileInfo>

#include <limits>

void frmImage::LoadImageFile(const QString &strPath) {
    // The call is logged before the file is read, so its array has no elements yet.
    g_oLogMsg->WriteLogMsg(m_strLogPrefix + QStringLiteral(".put_Value(") +
                           g_oLogMsg->Variant2Log(Variant(VariantArray::unallocated(VT_UI1))) +
                           QLatin1Char(')'));
    // A byte array counts its elements in 32 bits: a bigger file is refused before it is read.
    if (QFileInfo(strPath).size() > std::numeric_limits<qint32>::max())
        throw AutomationError(7, QStringLiteral("Out of memory"));
    // A named pipe or a device is refused at once as a file that cannot be read: a pipe would hold
    // the program until some writer came, and /dev/zero never ends.
    const WholeFile::ReadResult file = WholeFile::read(strPath);
    if (file.status == WholeFile::ReadStatus::Missing)
        throw AutomationError(ErrNo::FileNotFound);
    if (file.status != WholeFile::ReadStatus::Read || file.bytes.size() > std::numeric_limits<qint32>::max())
        throw AutomationError(ErrNo::PathFileAccess);
    m_ImageFile->SetValue(Variant::fromBytes(file.bytes));
    g_oLogMsg->WriteLogMsg(QStringLiteral("Succeeded."));
}

void frmImage::SaveImageFile(const QString &strPath) {
    g_oLogMsg->WriteLogMsg(m_strLogPrefix + QStringLiteral(".get_Value()"));
    const Variant value = m_ImageFile->Value();
    // An empty memory has no bytes to write; the file is left alone.
    if (value.vt() != (VT_ARRAY | VT_UI1) || value.array().isEmpty())
        throw AutomationError(ErrNo::TypeMismatch);
    WriteWholeFile(strPath, value.array().bytes());
    g_oLogMsg->WriteLogMsg(QStringLiteral("Succeeded."));
}
