// Send of the USB camera tool: the program "CameraSetting.tkm" goes to the controller and is analysed,
// then the 37 static values are written, all through the tool's own controller "Xelt_CAM".

#include "core/modMain.h"
#include "platform/ozar/Ozar.h"
#include "tools/frmCameraSettingZT8.h"

#include <QPushButton>

void frmCameraSettingZT8::SendSettings() {
    cmdSendParam->setEnabled(false);
    try {
        // Every value is checked before anything reaches the controller.
        const QList<Variant> parameters = CameraSettingParameters(settingSnapshot());
        TransferSettingProgram();
        if (!m_oCamController)
            throw AutomationError(ErrNo::ObjectNotSet);
        for (const Variant &parameter : parameters)
            m_oCamController->Execute(QStringLiteral("PutStaticVarValue"), parameter);
    } catch (...) {
        ShowToolError(currentAutomationError());
    }
    cmdSendParam->setEnabled(true);
}

bool frmCameraSettingZT8::TransferSettingProgram() {
    const QString program = ReadCameraSettingProgram();
    if (!m_oCamController)
        throw AutomationError(ErrNo::ObjectNotSet);
    // The option takes over a file that a failed Send left on the controller.
    const std::shared_ptr<OzarFile> file = m_oCamController->AddFile(
        QString::fromLatin1(kCameraSettingProgram), QStringLiteral("@Create=1, @IfNotMember=True"));
    file->SetValue(Variant(program));
    file->Execute(QStringLiteral("Analyze"), Variant(qint16(0)));
    m_oCamController->Files()->Remove(Variant(file->Index()));
    return true;
}
