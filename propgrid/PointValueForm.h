#pragma once

#include "platform/Variant.h"

#include <QString>
#include <QStringList>

// The value shapes of the point editor's four modes, and how its boxes show and read them. Numbers
// are always written and read with "." as the decimal point.
//   mode 0: Array(Array(wx, wy, wz), Array(rx, ry, rz))
//   mode 1: Array(Array(bx, by), Array(ax, ay))
//   mode 2: Array(X, Y, Z, Ox, Oy, Oz, Ax, Ay, Az)
//   mode 3: Array(x, y)
class PointValueForm {
public:
    static bool IsMode(qint32 lMode) { return lMode >= 0 && lMode <= 3; }
    static int BoxCount(qint32 lMode);
    // The texts of the mode's boxes, in box order. Empty, and a value of another shape (or with an
    // element that is no number), show the mode's defaults: "0", and "1" for Oy and Az of mode 2.
    static QStringList BoxTexts(qint32 lMode, const Variant &vntValue);
    static QStringList DefaultTexts(qint32 lMode);
    // Whether a box of modes 0 to 2 may be left with this text.
    static bool IsNumberText(const QString &text);
    // The value of the mode's shape, each box read as its leading number (0 when there is none).
    // Raises 6 when a number is beyond a double.
    static Variant ValueFromTexts(qint32 lMode, const QStringList &texts);
    // A number as the boxes show it.
    static QString NumberText(const Variant &number);
};
