#pragma once

// Marks over a picture, drawn so that they cover whole picture pixels at any device pixel ratio. Qt
// shows the picture at device pixel d as picture pixel floor(d / ratio), but a one-pixel pen at a ratio
// of 2 or 1.5 lands on device pixels of two neighbouring picture pixels. Painted first at one pixel per
// picture pixel and then drawn as an image, a mark goes through the very mapping the picture does.

#include <QRect>

#include <functional>

class QPainter;

// Runs `draw` (in picture pixels, as it would paint straight onto the picture) on a transparent layer
// that covers `area`, then draws the layer there. At a ratio of 1 the result is what `draw` would have
// painted within `area` itself.
void PaintMarkLayer(QPainter &painter, const QRect &area, const std::function<void(QPainter &)> &draw);
