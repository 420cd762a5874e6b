#pragma once

// What the USB camera tool sends to the ZT8 controller: the program "CameraSetting.tkm" kept beside
// the executable, and the static values that program declares.

#include "platform/Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// The program file's name, in the executable's folder and on the controller.
inline constexpr const char kCameraSettingProgram[] = "CameraSetting.tkm";

// The program text to send: each line followed by CR LF, the last one too. A line ends at CR or at
// CR LF; a lone LF is part of its line. UTF-8, or Latin-1 when the bytes are not UTF-8.
QString CameraSettingProgramText(const QByteArray &bytes);
// The program file beside the executable as text to send. Raises 53 when it does not exist and 75 when
// it cannot be read.
QString ReadCameraSettingProgram();

// The controls as Send finds them.
struct CameraSettingSnapshot {
    qint32 cameraPosition = 0;  // 0-based position of the chosen camera in the list
    qint32 formatPosition = -1; // the selected line of the format list, -1 for none
    QString frameRateText;
    std::array<qint32, 7> controlValues{};
    std::array<int, 7> controlAuto{}; // the Auto boxes' values, 0 cleared
    std::array<qint32, 10> procAmpValues{};
    std::array<int, 10> procAmpAuto{};
};

// The frame rate as sent: the text with blanks around it ignored must be a decimal number with "."; it
// is rounded half to even. Raises 13 for any other text and 6 beyond 32 bits.
qint32 CameraFrameRateValue(const QString &text);

// The 37 parameters of "PutStaticVarValue", in the order they are sent:
// Array("CameraSetting", "", variable, index, Array(value, 3 as I2)). Every value is checked first:
// a bad frame rate raises before any parameter exists.
QList<Variant> CameraSettingParameters(const CameraSettingSnapshot &snapshot);
