// The selection's plain arithmetic: the rubber band's end corner and auto-scroll speed, and the arrow
// keys' moves, with their limits.
#include "imagewin/SelectionMoves.h"
#include "platform/AutomationError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace SelectionMoves;

// Each row gives the pointer's position on one axis, the view's offset, the view's extent and the
// scroll bar's small change, and expects an end and a speed. The pointer is floored to the pixel
// that holds it. The end is clamped to the view, from -offset to -offset + extent. Beyond that
// range the speed is the distance from the nearest edge / 20 * small change, rounded once. For
// example, 410 with offset -50 gives end 370 and speed 40 / 20 * 3 = 6.
TEST(SelectionMoves, TheDraggedEndStaysOnTheViewAndTheSpeedGrowsBeyondIt) {
    // expected holds the end and the speed, and why is printed when a row fails.
    const struct {
        double position, offset, extent, smallChange;
        DragAxis expected;
        const char *why;
    } cases[] = {
        {100, 0, 320, 3, {100, 0}, "inside"},
        {100.5, 0, 320, 3, {100, 0}, "the pixel that contains the pointer"},
        {101.5, 0, 320, 3, {101, 0}, "never the nearest whole number"},
        {101.9, 0, 320, 3, {101, 0}, "however near the next pixel"},
        {320.5, 0, 320, 3, {320, 0}, "the right edge's pixel is inside to its end"},
        {323.9, 0, 320, 3, {320, 0}, "the speed is the pixel's too: 3 / 20 * 3 = 0.45 is none"},
        {-0.5, 0, 320, 20, {0, -1}, "a pointer just before the first column is in the pixel before it"},
        {320, 0, 320, 3, {320, 0}, "the right edge itself is inside"},
        {0, 0, 320, 3, {0, 0}, "the left edge itself is inside"},
        {360, 0, 320, 3, {320, 6}, "40 beyond the right edge with a small change of 3 gives 6"},
        {410, -50, 320, 3, {370, 6}, "the edge moves with the first visible column"},
        {350, 0, 320, 3, {320, 4}, "30 / 20 * 3 = 4.5 is rounded once, at the end, to 4"},
        {10, -50, 320, 3, {50, -6}, "before the first visible column: negative"},
        {-30, 0, 320, 3, {0, -4}, "-4.5 goes to -4; the end never becomes negative"},
        {-10, 0, 320, 1, {0, 0}, "a speed below a half is none"},
        {250, 0, 240, 2, {240, 1}, "the vertical view is 240 high"},
        {500, 0, 320, 3, {320, 27}, "a picture smaller than the view still drags to the view's edge"},
    };
    // Each axis is computed on its own, so one table serves the horizontal and the vertical view
    // alike.
    for (const auto &c : cases)
        EXPECT_EQ(Drag(c.position, c.offset, c.extent, c.smallChange), c.expected) << c.why;
    // A pointer this far out, with a speed of about (1e12 - 320) / 20 * 3, cannot be held in 32
    // bits, and Drag throws rather than returning a value.
    EXPECT_THROW(Drag(1e12, 0, 320, 3), AutomationError);
}

// MoveByKey returns the moved corners, or nullopt when it refuses the move. The step is 5, or 1
// with Ctrl. Shift moves only the end. A start may reach the width or height but not go below 0,
// and an end must stay below them. For example, 95 + 5 = 100 is refused for an end but allowed for
// a start.
TEST(SelectionMoves, ArrowKeysMoveWithinThePictureOrNotAtAll) {
    // The picture's size, which every row's limits are checked against.
    constexpr qint32 W = 100, H = 80;
    const Corners rect{10, 10, 20, 20};
    // Shape 0 is a point, 1 a line and 2 a rectangle; only a rectangle forbids its end to pass its
    // start on the moved axis.
    const struct {
        Corners from;
        int key;
        bool shift, ctrl;
        qint32 shape;
        std::optional<Corners> to;
        const char *why;
    } cases[] = {
        {rect, KeyUp, false, false, 2, Corners{10, 5, 20, 15}, "step 5"},
        {rect, KeyUp, false, true, 2, Corners{10, 9, 20, 19}, "step 1 with Ctrl"},
        {rect, KeyUp, true, false, 2, Corners{10, 10, 20, 15}, "Shift moves only the end"},
        {rect, KeyLeft, false, false, 2, Corners{5, 10, 15, 20}, "left"},
        {rect, KeyRight, false, false, 2, Corners{15, 10, 25, 20}, "right"},
        {rect, KeyDown, false, false, 2, Corners{10, 15, 20, 25}, "down"},
        {{10, 3, 20, 20}, KeyUp, false, false, 2, std::nullopt, "the start would go above 0"},
        {{10, 3, 20, 20}, KeyUp, false, true, 2, Corners{10, 2, 20, 19}, "with Ctrl it fits"},
        {{3, 10, 3, 10}, KeyLeft, false, false, 0, std::nullopt, "a point left of 0"},
        {{10, 10, 20, 76}, KeyDown, false, false, 2, std::nullopt, "the end 3 above the bottom, step 5"},
        {{10, 10, 20, 76}, KeyDown, false, true, 2, Corners{10, 11, 20, 77}, "the same with Ctrl"},
        {{10, 75, 10, 70},
         KeyDown,
         false,
         false,
         1,
         Corners{10, 80, 10, 75},
         "the start may reach the height"},
        {{95, 10, 90, 10}, KeyRight, false, false, 1, Corners{100, 10, 95, 10}, "and the width"},
        {{10, 10, 95, 20}, KeyRight, true, false, 2, std::nullopt, "the end may not reach the width"},
        {{10, 10, 94, 20}, KeyRight, true, false, 2, Corners{10, 10, 99, 20}, "the end just below it"},
        {{10, 10, 20, 12}, KeyUp, true, false, 2, std::nullopt, "a rectangle's end may not pass its start"},
        {{10, 10, 20, 12}, KeyUp, true, false, 1, Corners{10, 10, 20, 7}, "a line's may"},
        {{30, 10, 20, 20},
         KeyRight,
         false,
         false,
         2,
         std::nullopt,
         "an unsorted rectangle is stuck on that axis"},
        {{10, 30, 20, 20},
         KeyRight,
         false,
         false,
         2,
         Corners{15, 30, 25, 20},
         "only the axis moved is compared"},
        {rect, KeyReturn, true, false, 2, std::nullopt, "Enter is no move"},
        {{std::numeric_limits<qint32>::max() - 2, 0, 0, 0},
         KeyRight,
         false,
         false,
         1,
         std::nullopt,
         "a start at the top of the range is refused, not wrapped"},
        {{std::numeric_limits<qint32>::min() + 2, 0, 0, 0},
         KeyLeft,
         false,
         false,
         1,
         std::nullopt,
         "and one at the bottom too"},
    };
    // A refused move and a key that is no arrow both give nullopt, so the test cannot tell them
    // apart.
    for (const auto &c : cases)
        EXPECT_EQ(MoveByKey(c.from, c.key, c.shift, c.ctrl, c.shape, W, H), c.to) << c.why;
}

} // namespace
