#pragma once

// The local image provider's start-up parameters as one registry text:
// "ImgMax=200,ImgDBMax=100,DefaultCamera=1,CameraDisable=514,FormatType=0:0:0:0:0:0:0:0:0:0".

#include <QString>

#include <array>
#include <optional>

constexpr int kCameraCount = 10;

struct CameraParameter {
    // The three texts as found (the boxes' defaults until their key is read).
    QString imgMax = QStringLiteral("200");
    QString imgDbMax = QStringLiteral("100");
    QString defaultCamera = QStringLiteral("1");
    // The three numbers as last read; 0 until a value holding their key was read.
    qint32 savedImgMax = 0;
    qint32 savedImgDbMax = 0;
    qint32 savedDefaultCamera = 0;
    // Index = camera - 1.
    std::array<bool, kCameraCount> cameraDisable{};
    std::array<qint32, kCameraCount> formatType{};
};

// Reads the value into `into`, entry by entry. A number that cannot be read (none, empty, beyond 32 bits)
// raises its conversion error; what was filled before it stays, and a text goes into its field before
// it is converted. Disabled flags are only ever set.
void ParseCameraParameter(const QString &value, CameraParameter &into);

// The value with all five keys, in their order, with the texts as they stand.
QString ComposeCameraParameter(const QString &imgMax, const QString &imgDbMax, const QString &defaultCamera,
                               const std::array<bool, kCameraCount> &cameraDisable,
                               const std::array<qint32, kCameraCount> &formatType);

// The default camera box's text rewritten as a plain integer when the number it begins with rounds
// (halves to even) into 1..10; nothing when it does not.
std::optional<QString> CheckDefaultCameraText(const QString &text);
// A memory maximum box's text rewritten as a plain integer when the whole text is a number that rounds
// (halves to even) into -32768..32767; nothing when it does not.
std::optional<QString> CheckMemoryMaxText(const QString &text);
