#pragma once

// Pointer positions are in logical pixels, and can carry a fraction once a logical pixel spans several
// device pixels (a scale of 1.5 or 2). The picture shows at device pixel d the picture pixel
// floor(d / ratio), and a pointer over d that reports d / ratio lies in that pixel: the pixel under the
// pointer is the one that contains the position, its floor, never the nearest whole number.

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

// The pixel that contains a position; a position with no 32-bit pixel (NaN, infinite or too far) raises
// overflow (6).
qint32 PointerPixel(double position);
QPoint PointerPixel(const QPointF &position);
