#pragma once

#include "platform/Variant.h"

#include <QtGlobal>

#include <optional>

// The plain arithmetic of the picture selection: where a dragged end corner lands and how fast the
// view scrolls when the mouse is beyond it, and where the arrow keys move the corners.
namespace SelectionMoves {

// The part of the picture a drag works in: this many pixels from the first visible column and row,
// whatever size the frame has.
constexpr int kViewWidth = 320;
constexpr int kViewHeight = 240;
// The distance beyond the view's edge is divided by this before it scales the bar's small change.
constexpr int kSpeedDivisor = 20;

// Key codes of the keys the picture handles.
enum KeyCode : int {
    KeyReturn = 13,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
};

// One axis of a drag: the end corner's coordinate and the auto-scroll step per tick.
struct DragAxis {
    qint32 end = 0;
    qint32 speed = 0;
    bool operator==(const DragAxis &) const = default;
};

// The mouse at `pointer` (picture pixels, with fractions at a device pixel ratio above 1) while the
// picture stands at `offset` in the frame (0 or negative), with a view `extent` pixels long and the
// bar's small change. The pointer names the pixel that contains it. Inside the view the end follows
// that pixel; beyond an edge it stays on the edge and the speed grows with the distance, negative
// before the view and positive after it. The speed is rounded once, at the end; raises as RoundToLong.
DragAxis Drag(double pointer, double offset, double extent, double smallChange);

struct Corners {
    qint32 startX = 0;
    qint32 startY = 0;
    qint32 endX = 0;
    qint32 endY = 0;
    bool operator==(const Corners &) const = default;
};

// The corners after an arrow key, or none when the move is refused. The step is 1 pixel with Ctrl,
// else 5; Shift moves only the end corner. The start may reach the picture's width or height, the
// end must stay below it and neither may go below 0; a rectangle (shape 2) also keeps its end not
// before its start along the axis moved. Other keys give none.
std::optional<Corners> MoveByKey(const Corners &corners, int keyCode, bool shift, bool ctrl, qint32 shape,
                                 qint32 pictureWidth, qint32 pictureHeight);

} // namespace SelectionMoves
