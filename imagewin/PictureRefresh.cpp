/*
 * Turns a command's selection corners into the mark drawn over the picture, a picture side and its
 * frame into a scroll bar's range, and BMP bytes into a picture size. markKindOf picks one of four
 * mark shapes by command code, and selectionMarkFor builds the outline with ticks, the dot or the
 * segment, passing every coordinate through checked. bounds gives the pixels a mark may touch,
 * which PictureBox unites for the old and new mark to repaint only that area. Failures are raised
 * as automation errors.
 */
#include "imagewin/PictureRefresh.h"

#include "platform/AutomationError.h"
#include "platform/BmpPicture.h"

#include <cmath>
#include <limits>

namespace {

// The scroll bars hold 16-bit signed positions.
constexpr qint64 kMaxScroll = std::numeric_limits<qint16>::max();
// Half the length of a centre or side tick.
constexpr qint64 kTick = 5;

enum class MarkKind { None, Rectangle, Point, Line };

// Codes not listed draw nothing; Point codes use only the start corner.
MarkKind markKindOf(qint32 code) {
    switch (code) {
    case 100: // SetROI
    case 201: // Cut
    case 502: // Rectangle
    case 905: // CamShift
        return MarkKind::Rectangle;
    case 103:  // PutColor
    case 104:  // GetColor
    case 106:  // SearchPoint
    case 202:  // Paste
    case 203:  // Rotate
    case 501:  // Line2
    case 503:  // Circle
    case 504:  // Ellipse
    case 505:  // Sector
    case 506:  // Cross
    case 507:  // Text
    case 602:  // ContoursNumber
    case 604:  // PointPolygonTest
    case 1106: // GetPosFromCam
    case 1209: // BoxPoints
        return MarkKind::Point;
    case 500: // Line
        return MarkKind::Line;
    default:
        return MarkKind::None;
    }
}

// No picture reaches this far; the limit leaves room for the rectangle arithmetic of painting.
constexpr qint64 kMaxCoordinate = qint64(1) << 29;

// Tick ends are summed in qint64 before this check, so a corner near the qint32 limit raises
// Overflow instead of wrapping.
int checked(qint64 v) {
    if (v < -kMaxCoordinate || v > kMaxCoordinate)
        throw AutomationError(ErrNo::Overflow);
    return int(v);
}

QPoint point(qint64 x, qint64 y) {
    return QPoint(checked(x), checked(y));
}

QLine segment(qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
    return QLine(point(x1, y1), point(x2, y2));
}

// Used for the scroll steps: a maximum of 1000 gives a large step of 100, and that a small step of
// 10.
qint32 tenth(qint64 v) {
    return RoundToLong(double(v) / 10.0);
}

} // namespace

QRect SelectionMark::Corners::box() const {
    return QRect(QPoint(qMin(start.x(), end.x()), qMin(start.y(), end.y())),
                 QPoint(qMax(start.x(), end.x()), qMax(start.y(), end.y())));
}

QRect SelectionMark::bounds() const {
    QRect r;
    // Each part widens the union by 2 pixels on every side for the pen and the radius-1 dot; the
    // union starts from a null QRect, so an empty mark gives an empty rectangle.
    auto add = [&r](const QPoint &a, const QPoint &b) { r |= Corners{a, b}.box().adjusted(-2, -2, 2, 2); };
    if (outline)
        add(outline->start, outline->end);
    for (const QLine &l : segments)
        add(l.p1(), l.p2());
    if (dot)
        add(*dot, *dot);
    return r;
}

SelectionMark selectionMarkFor(qint32 cmdCode, qint32 startX, qint32 startY, qint32 endX, qint32 endY) {
    SelectionMark mark;
    const qint64 sx = startX, sy = startY, ex = endX, ey = endY;
    switch (markKindOf(cmdCode)) {
    case MarkKind::Rectangle: {
        mark.outline = SelectionMark::Corners{point(sx, sy), point(ex, ey)};
        // The halves are whole pixels, so a side of odd length puts the centre nearer the start.
        const qint64 cx = sx + RoundToLong(double(ex - sx) / 2.0);
        const qint64 cy = sy + RoundToLong(double(ey - sy) / 2.0);
        // Three horizontal ticks lie on the centre row at the start, centre and end columns, and
        // three vertical ones on the centre column: corners (10,10) and (20,30) give centre
        // (15,20), and the tick at x 10 runs from 5 to 15.
        for (const qint64 x : {sx, cx, ex})
            mark.segments.append(segment(x - kTick, cy, x + kTick, cy));
        for (const qint64 y : {sy, cy, ey})
            mark.segments.append(segment(cx, y - kTick, cx, y + kTick));
        break;
    }
    case MarkKind::Point:
        mark.dot = point(sx, sy);
        break;
    case MarkKind::Line:
        mark.segments.append(segment(sx, sy, ex, ey));
        break;
    case MarkKind::None:
        break;
    }
    return mark;
}

ScrollRange scrollRangeFor(qint64 pictureSide, qint64 innerSide) {
    ScrollRange range;
    // A picture that fits keeps the defaults: no bar, maximum 0, steps 1.
    if (pictureSide <= innerSide)
        return range;
    // A 1200 side in a 1000 frame gives maximum 200, large step 20 and small step 2; a value of 10
    // or less gives a step of 1.
    const qint64 maximum = pictureSide - innerSide;
    if (maximum > kMaxScroll)
        throw AutomationError(ErrNo::Overflow, QStringLiteral("The picture is too large to scroll"));
    range.needed = true;
    range.maximum = qint32(maximum);
    range.largeStep = range.maximum > 10 ? tenth(range.maximum) : 1;
    range.smallStep = range.largeStep > 10 ? tenth(range.largeStep) : 1;
    return range;
}

QSize bmpPictureSize(const Variant &bytes) {
    if (bytes.vt() != (VT_ARRAY | VT_UI1))
        throw AutomationError(ErrNo::TypeMismatch, QStringLiteral("The picture is no byte array"));
    BmpHeaderInfo header;
    if (!ReadBmpHeader(bytes.array().bytes(), &header))
        throw AutomationError(ErrNo::SubscriptOutOfRange, QStringLiteral("The bytes hold no BMP header"));
    // A negative height is a top-down BMP, so its absolute value is used; the qint32 minimum is
    // refused because it has no positive qint32 form.
    if (header.width <= 0 || header.height == 0 || header.height == std::numeric_limits<qint32>::min())
        throw AutomationError(ErrNo::InvalidPropertyValue,
                              QStringLiteral("The BMP header gives no picture size"));
    return QSize(header.width, header.height < 0 ? -header.height : header.height);
}
