/*
 * Helpers with no state for moving a selection. Drag turns a pointer coordinate on one axis into a
 * clamped end and a scroll speed, and MoveByKey moves or resizes the corners on an arrow key. Both
 * return values and leave the caller to apply them.
 */
#include "imagewin/SelectionMoves.h"

#include "core/PointerPixel.h"
#include "platform/AutomationError.h"

#include <cmath>
#include <limits>

namespace SelectionMoves {

// Below -offset the end stops there and the speed is negative; past extent - offset it stops there
// and the speed grows with the distance. With offset 0, extent 100 and pixel 130, the end is 100
// and the speed is 30 / kSpeedDivisor × smallChange.
DragAxis Drag(double pointer, double offset, double extent, double smallChange) {
    // The end and the speed both come from the pixel under the pointer.
    const double position = PointerPixel(pointer);
    if (position < -offset)
        return {RoundToLong(-offset), RoundToLong((-(offset + position) / kSpeedDivisor) * -smallChange)};
    if (position <= extent - offset)
        return {RoundToLong(position), 0};
    return {RoundToLong(extent - offset),
            RoundToLong(((offset - extent + position) / kSpeedDivisor) * smallChange)};
}

std::optional<Corners> MoveByKey(const Corners &corners, int keyCode, bool shift, bool ctrl, qint32 shape,
                                 qint32 pictureWidth, qint32 pictureHeight) {
    const qint64 step = ctrl ? 1 : 5;
    qint64 start = 0;
    qint64 end = 0;
    qint64 limit = 0;
    bool horizontal = false;
    qint64 delta = 0;
    switch (keyCode) {
    case KeyLeft:
    case KeyRight:
        horizontal = true;
        start = corners.startX;
        end = corners.endX;
        limit = pictureWidth;
        delta = keyCode == KeyLeft ? -step : step;
        break;
    case KeyUp:
    case KeyDown:
        start = corners.startY;
        end = corners.endY;
        limit = pictureHeight;
        delta = keyCode == KeyUp ? -step : step;
        break;
    default:
        return std::nullopt;
    }
    // Worked in 64 bits, so a corner at the edge of the 32-bit range is refused, not wrapped.
    const qint64 newStart = shift ? start : start + delta;
    const qint64 newEnd = end + delta;
    // A move toward 0 needs both corners at 0 or more. A move away needs the start at most at the
    // limit and the end below it.
    const bool inside = delta < 0 ? (newStart >= 0 && newEnd >= 0) : (newStart <= limit && newEnd < limit);
    // Shift keeps the start and moves only the end. With shape 2, startX 10 and endX 12,
    // Shift+Left gives 10 and 7, so the move is refused.
    if (!inside || (shape == 2 && newEnd < newStart))
        return std::nullopt;
    Corners moved = corners;
    if (horizontal) {
        moved.startX = qint32(newStart);
        moved.endX = qint32(newEnd);
    } else {
        moved.startY = qint32(newStart);
        moved.endY = qint32(newEnd);
    }
    return moved;
}

} // namespace SelectionMoves
