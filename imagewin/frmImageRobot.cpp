// "R": the current command's last result into the robot controller's numbered variables.
#include "core/clsLogMsg.h"
#include "core/modMain.h"
#include "imagewin/RobotSend.h"
#include "imagewin/frmImage.h"
#include "robot/frmRobotConn.h"

#include <QLineEdit>

void frmImage::cmdPutRCValue_Click() {
    try {
        if (!RemoteModeAllows())
            return;
        const Variant result = m_colCommands.Item(QString::number(m_lCmdCode))->Result;
        // The range is read at each click: the user may have changed it since the last one.
        frmRobotConn &connection = frmRobotConn::Instance();
        const RobotSend send(
            g_oRobotVars,
            [](const QString &code, const QString &argument) {
                RecordScript(code, 0, argument, QString(), true);
            },
            [](const AutomationError &error) { g_oLogMsg->WriteErrorLogMsg(error); });
        send.send(result, connection.txtIDMin->text(), connection.txtIDMax->text());
    } catch (...) {
        g_oLogMsg->WriteErrorLogMsg();
    }
}
