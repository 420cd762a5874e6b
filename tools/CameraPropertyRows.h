#pragma once

// The plain parts of the USB camera tool's property rows: the two property families, the Auto flag
// and the reading of the image provider's camera answers with their shape checked. A wrong shape
// raises the automation error the conversion gives (9 too few elements, 13 not a number, 6 too large).

#include "platform/Variant.h"

#include <QString>
#include <QStringList>

// The camera-control and the video-processing property sets.
enum class CameraFamily { Control, ProcAmp };

struct CameraFamilyInfo {
    QString frameCaption; // "Camera Control", "VideoProcAmp"
    QStringList labels;   // one per property number, "Pan : " ...
    QString rangeCommand; // "GetRangeCameraCtrl"
    QString getCommand;   // "GetCameraCtrl"
    QString setCommand;   // "SetCameraCtrl"
    int count() const { return int(labels.size()); }
};

const CameraFamilyInfo &cameraFamilyInfo(CameraFamily family);

// The flag of an Auto box's value: 1 (automatic) when it is not 0, else 2 (manual).
qint32 AutoFlag(int boxValue);

// Element i of a one-dimensional array answer. Raises 13 when the answer is no array, 9 when it has
// another number of dimensions or no element i.
Variant cameraAnswerElement(const Variant &answer, qint32 index);
// That element as a 32-bit number (a numeric text converts).
qint32 cameraAnswerNumber(const Variant &answer, qint32 index);

// A range answer: minimum, maximum, step, (default,) capability.
struct CameraRange {
    bool supported = false; // false when the minimum equals the maximum; nothing else is read then
    qint32 min = 0;
    qint32 max = 0;
    qint32 step = 0;
    qint32 capability = 0;
    bool autoOffered() const { return capability == 3; }
};
CameraRange readCameraRange(const Variant &answer);

// A current-value answer: the value as the provider returned it, and the flag.
struct CameraValue {
    Variant value;
    qint32 flag = 0;
};
CameraValue readCameraValue(const Variant &answer);

// Whether the Auto box of a row shows ticked for a flag: camera control ticks for anything but 2,
// video processing only for 1.
bool autoBoxTicked(CameraFamily family, qint32 flag);

// The line of a format entry: element 0, " : (", element 1, ", ", element 2 and ")".
QString cameraFormatLine(const Variant &entry);
// The lines of a format-list answer, from index 0 to its upper bound.
QStringList cameraFormatLines(const Variant &answer);
// The position answered by "GetCameraFormat", as a 16-bit number; raises 380 when it names no line of
// a list of lineCount lines.
qint16 cameraFormatPosition(const Variant &answer, int lineCount);
