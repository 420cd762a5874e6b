#pragma once

// The arithmetic of the main-screen view's frame: the picture's size and fit, the scale, the measuring
// overlay and the scroll ranges. Everything is in whole pixels; reals become integers rounded to the
// nearest, halves to even. A function that would divide by zero or make an integer out of range raises,
// so that the caller's step fails and no NaN or infinity reaches an integer.

#include "platform/Variant.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QSize>

#include <optional>

class QPainter;

namespace ScreenRender {

// Width and height of a BMP byte image: the 32-bit little-endian values at bytes 18 and 22 (the height
// negative for rows stored top-down). Raises when the value is no byte array or too short to hold them,
// and for a height whose absolute value no 32-bit integer holds.
struct BmpSize {
    qint32 w = 0;
    qint32 h = 0;
    qint32 absH() const { return h < 0 ? -h : h; }
};
BmpSize ReadBmpSize(const Variant &bytes);

// w / abs(h); raises division by zero (11) for a zero height.
double AspectRatio(const BmpSize &size);

// The size of the stretched picture in a frame of frameWidth x frameHeight pixels: the frame's height
// when height x aspect (taken to single precision) is less than the width, else the frame's width.
// Raises for a zero aspect ratio when the width limits, and for a negative size.
QSize StretchFit(qint32 frameWidth, qint32 frameHeight, double aspect);

// Screen pixels per image pixel of the stretched picture; raises for a zero image width.
double StretchScale(qint32 pictureWidth, qint32 w);

// A point clicked on the shown picture, in image pixels; raises for a zero scale.
QPoint ClickToImage(qint32 clickX, qint32 clickY, double scale);

struct OverlayCircle {
    QPointF centre;
    double radius = 0;
    bool operator==(const OverlayCircle &) const = default;
};

// What is drawn over the picture in one pass.
struct ScreenOverlay {
    QList<QLineF> lines;             // fore colour, one pixel wide
    QList<OverlayCircle> circles;    // fore colour, outline only
    std::optional<QPoint> clickMark; // fill colour, a filled circle of radius 1
};

// Centre and radius of the centre-line overlay, in pixels of the shown picture.
struct CentreGeometry {
    qint32 cx = 0;
    qint32 cy = 0;
    qint32 r = 0;
};
CentreGeometry CentreOf(const BmpSize &size, double scale);

// The centre lines across the whole target, the circle, and the diameters at every multiple of rotStep
// from 0 up to and including 360 degrees.
void AddCentreLines(ScreenOverlay &overlay, const BmpSize &size, double scale, QSize target, int rotStep);

// Where the grid lines of one axis fall: i x step x scale rounded, for i x step from 0 up to and
// including extent. Lines past the target's edge draw nothing and are left out.
QList<qint32> GridPositions(qint32 extent, double scale, int step, qint32 targetExtent);
// Vertical lines from top to bottom edge, then horizontal lines from left to right edge.
void AddGrid(ScreenOverlay &overlay, const BmpSize &size, double scale, QSize target, int gridStep);

// Draws the overlay with unantialiased one-pixel lines.
void PaintOverlay(QPainter &painter, const ScreenOverlay &overlay, const QColor &foreColor,
                  const QColor &fillColor);

// A scroll bar's settings for a picture of targetExtent pixels seen through frameExtent pixels. When the
// picture fits, the bar is disabled and its maximum 0; its steps are left as they are.
struct ScrollRange {
    bool enabled = false;
    qint32 maximum = 0;
    qint32 largeChange = 1;
    qint32 smallChange = 1;
};
ScrollRange ScrollRangeFor(qint32 targetExtent, qint32 frameExtent);

} // namespace ScreenRender
