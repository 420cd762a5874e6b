// The picture pixel a pointer position names: the one that contains it, for the fractional positions
// a device pixel ratio of 1.5 or 2 gives, on both sides of 0 and at the ends of the 32-bit range.
#include "core/PointerPixel.h"
#include "platform/AutomationError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PointerPixel, APositionNamesThePixelThatContainsIt) {
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    const struct {
        double position;
        qint32 pixel;
        const char *why;
    } cases[] = {
        {11, 11, "a whole number is its own pixel"},
        {11.5, 11, "the second device pixel of 11 at a ratio of 2"},
        {34.0 / 3, 11, "the device pixel 17 at a ratio of 1.5"},
        {38.0 / 3, 12, "and 19: 12.67 is still in 12"},
        {11.999, 11, "however near the next pixel"},
        {-0.5, -1, "left of 0 lies pixel -1, not 0"},
        {-1, -1, "a whole negative number is its own pixel"},
        {kMax + 0.5, kMax, "the last pixel of the range to its end"},
        {kMin, kMin, "the first pixel of the range"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointerPixel(c.position), c.pixel) << c.why;
    EXPECT_EQ(PointerPixel(QPointF(11.5, -0.5)), QPoint(11, -1));
}

TEST(PointerPixel, APositionWithoutA32BitPixelRaisesOverflow) {
    for (const double position :
         {double(std::numeric_limits<qint32>::max()) + 1, double(std::numeric_limits<qint32>::min()) - 0.5,
          1e12, -1e12, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
          std::nan("")}) {
        try {
            PointerPixel(position);
            ADD_FAILURE() << position << " gave a pixel";
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.number(), ErrNo::Overflow) << position;
        }
    }
    EXPECT_THROW(PointerPixel(QPointF(1, std::nan(""))), AutomationError) << "either axis";
}

} // namespace
