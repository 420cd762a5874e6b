#pragma once

// Qt gives pointer positions in logical pixels, with fractions once a logical pixel spans several
// device pixels (a scale of 1.5 or 2). The picture shows at device pixel d the picture pixel
// floor(d / ratio), and the pointer over d reports d / ratio, so the pixel under the pointer is the one
// that contains the position: its floor, never the nearest whole number.

#include <QPoint>
#include <QPointF>
#include <QtGlobal>

// The pixel that contains a position; a position with no 32-bit pixel (NaN, infinite or too far) raises
// overflow (6).
qint32 PointerPixel(double position);
QPoint PointerPixel(const QPointF &position);
