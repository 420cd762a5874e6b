// Loading a file's bytes into the image memory and saving the memory's bytes to a file.
#include "core/modMain.h"
#include "imagewin/frmImage.h"
#include "platform/AutomationError.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

void frmImage::LoadImageFile(const QString &strPath) {
    // The call is logged before the file is read, so its array has no elements yet.
    g_oLogMsg->WriteLogMsg(m_strLogPrefix + QStringLiteral(".put_Value(") +
                           g_oLogMsg->Variant2Log(Variant(VariantArray::unallocated(VT_UI1))) +
                           QLatin1Char(')'));
    const QFileInfo info(strPath);
    if (!info.exists())
        throw AutomationError(ErrNo::FileNotFound);
    QFile file(strPath);
    if (info.isDir() || !file.open(QIODevice::ReadOnly))
        throw AutomationError(ErrNo::PathFileAccess);
    // A byte array counts its elements in 32 bits.
    if (file.size() > std::numeric_limits<qint32>::max())
        throw AutomationError(7, QStringLiteral("Out of memory"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size())
        throw AutomationError(ErrNo::PathFileAccess);
    m_ImageFile->SetValue(Variant::fromBytes(bytes));
    file.close();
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
