/*
 * Geometry for showing a captured BMP in a frame. It reads the picture's size from the header
 * bytes, fits the picture into the frame by aspect ratio and converts clicks back to image pixels.
 * It also builds an overlay of centre lines, rotation spokes, grid lines and a click mark, which
 * PaintOverlay draws in one pass. Faults raise AutomationError, with 11 for each division by zero.
 */
#include "tools/ScreenRender.h"

#include "platform/AutomationError.h"

#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ScreenRender {

namespace {
constexpr qint32 kDivisionByZero = 11;
// In the BMP info header the width sits at byte 18 and the height at byte 22, four bytes each.
constexpr qsizetype kSizeEnd = 26; // the height ends at byte 25
constexpr double kPi = 3.14159265358979;

qint32 i32(const QByteArray &b, qsizetype at) {
    return qFromLittleEndian<qint32>(b.constData() + at);
}
} // namespace

BmpSize ReadBmpSize(const Variant &bytes) {
    // Only a byte array is accepted; any other type is error 13.
    if (bytes.vt() != (VT_ARRAY | VT_UI1))
        throw AutomationError(ErrNo::TypeMismatch);
    const QByteArray b = bytes.array().bytes();
    if (b.size() < kSizeEnd)
        throw AutomationError(ErrNo::SubscriptOutOfRange);
    BmpSize size;
    size.w = i32(b, 18);
    size.h = i32(b, 22);
    // The smallest 32-bit value has no positive counterpart, so it is refused before anything
    // takes its magnitude.
    if (size.h == std::numeric_limits<qint32>::min())
        throw AutomationError(ErrNo::Overflow);
    return size;
}

double AspectRatio(const BmpSize &size) {
    if (size.h == 0)
        throw AutomationError(kDivisionByZero);
    return double(size.w) / double(size.absH());
}

QSize StretchFit(qint32 frameWidth, qint32 frameHeight, double aspect) {
    // The product is narrowed to float before the comparison. For example, a 640 × 480 frame with
    // aspect 4/3 gives 640, which is not below 640, so the fit is by width: 640 × 480.
    const float byHeight = float(double(frameHeight) * aspect);
    qint32 width = 0;
    qint32 height = 0;
    if (byHeight < float(frameWidth)) {
        width = RoundToLong(byHeight);
        height = frameHeight;
    } else {
        if (aspect == 0)
            throw AutomationError(kDivisionByZero);
        width = frameWidth;
        height = RoundToLong(double(frameWidth) / aspect);
    }
    // A negative aspect makes one side negative, which is refused as an invalid property value.
    if (width < 0 || height < 0)
        throw AutomationError(ErrNo::InvalidPropertyValue);
    return QSize(width, height);
}

double StretchScale(qint32 pictureWidth, qint32 w) {
    if (w == 0)
        throw AutomationError(kDivisionByZero);
    return double(pictureWidth) / double(w);
}

QPoint ClickToImage(qint32 clickX, qint32 clickY, double scale) {
    if (scale == 0)
        throw AutomationError(kDivisionByZero);
    // For example, at scale 0.5 a click at (101, 40) maps to image pixel (202, 80).
    return QPoint(RoundToLong(clickX / scale), RoundToLong(clickY / scale));
}

CentreGeometry CentreOf(const BmpSize &size, double scale) {
    CentreGeometry g;
    // For example, a 640 × 480 image at scale 0.5 gives centre (160, 120) and radius 120.
    g.cx = RoundToLong(size.w / 2.0 * scale);
    g.cy = RoundToLong(size.absH() / 2.0 * scale);
    g.r = std::min(g.cx, g.cy);
    return g;
}

void AddCentreLines(ScreenOverlay &overlay, const BmpSize &size, double scale, QSize target, int rotStep) {
    const CentreGeometry g = CentreOf(size, scale);
    const double cx = g.cx;
    const double cy = g.cy;
    const double r = g.r;
    overlay.lines.append(QLineF(cx, 0, cx, target.height()));
    overlay.lines.append(QLineF(0, cy, target.width(), cy));
    overlay.circles.append(OverlayCircle{QPointF(cx, cy), r});
    if (rotStep <= 0)
        return; // no multiples to step through
    // Both 0 and 360 are drawn. Each pass adds two diameters mirrored about the horizontal, so
    // step 90 adds ten lines.
    for (int a = 0; a <= 360; a += rotStep) {
        const double t = kPi / 180 * a;
        const double c = r * std::cos(t);
        const double s = r * std::sin(t);
        overlay.lines.append(QLineF(cx - c, cy + s, cx + c, cy - s));
        overlay.lines.append(QLineF(cx - c, cy - s, cx + c, cy + s));
    }
}

QList<qint32> GridPositions(qint32 extent, double scale, int step, qint32 targetExtent) {
    QList<qint32> out;
    if (step <= 0 || extent < 0 || !(scale >= 0))
        return out;
    // There is one line every step image pixels from 0: extent 100 with step 30 gives lines at 0,
    // 30, 60 and 90.
    const qint64 count = qint64(extent) / step;
    const double stride = double(step) * scale;
    if (stride < 1) {
        // Neighbouring lines are less than a pixel apart, so every pixel up to the last line gets one;
        // a picture scaled far down must not cost a loop over every image pixel.
        const qint32 last = std::min(RoundToLong(double(count * step) * scale), targetExtent);
        for (qint32 p = 0; p <= last; ++p)
            out.append(p);
        return out;
    }
    for (qint64 i = 0; i <= count; ++i) {
        const qint32 p = RoundToLong(double(i * step) * scale);
        // Positions rise with i, so the first one past the target ends the list.
        if (p > targetExtent)
            break;
        out.append(p);
    }
    return out;
}

void AddGrid(ScreenOverlay &overlay, const BmpSize &size, double scale, QSize target, int gridStep) {
    for (qint32 x : GridPositions(size.w, scale, gridStep, target.width()))
        overlay.lines.append(QLineF(x, 0, x, target.height()));
    for (qint32 y : GridPositions(size.absH(), scale, gridStep, target.height()))
        overlay.lines.append(QLineF(0, y, target.width(), y));
}

void PaintOverlay(QPainter &painter, const ScreenOverlay &overlay, const QColor &foreColor,
                  const QColor &fillColor) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(foreColor);
    pen.setWidth(1);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawLines(overlay.lines);
    for (const OverlayCircle &c : overlay.circles)
        painter.drawEllipse(c.centre, c.radius, c.radius);
    if (overlay.clickMark) {
        // The fill applies to the click mark alone.
        pen.setColor(fillColor);
        painter.setPen(pen);
        painter.setBrush(fillColor);
        painter.drawEllipse(QPointF(*overlay.clickMark), 1.0, 1.0);
    }
    painter.restore();
}

ScrollRange ScrollRangeFor(qint32 targetExtent, qint32 frameExtent) {
    ScrollRange range;
    // A target that fits the frame leaves the range at its defaults.
    if (targetExtent <= frameExtent)
        return range;
    range.enabled = true;
    range.maximum = qint32(qint64(targetExtent) - frameExtent);
    // For example, a maximum of 300 gives a large change of 30 and a small change of 3.
    range.largeChange = range.maximum > 10 ? RoundToLong(range.maximum / 10.0) : 1;
    range.smallChange = range.largeChange > 10 ? RoundToLong(range.largeChange / 10.0) : 1;
    return range;
}

} // namespace ScreenRender
