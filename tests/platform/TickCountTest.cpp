// The millisecond tick counter and the elapsed time between two of its readings.
#include "platform/TickCount.h"

#include <gtest/gtest.h>

namespace {

// The difference is taken modulo 2^32, so a wrap of the counter between the readings still gives the
// true time.
TEST(TickCount, ElapsedTicksAreTheDifferenceModulo2To32) {
    const struct {
        quint32 start, end, elapsed;
    } cases[] = {
        {1000, 1250, 250},
        {7, 7, 0},
        {0xFFFFFED8u, 200, 496},         // 2^32 - 296, read as -296 by a signed counter
        {0x7FFFFFD0u, 0x80000034u, 100}, // passing 2^31, where a signed reading turns negative
        {0xFFFFFFFFu, 0, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetElapsedTicks(c.start, c.end), c.elapsed) << c.start << " -> " << c.end;
}

TEST(TickCount, AHookReplacesTheClockUntilItIsRemoved) {
    SetTickCountSource([] { return 0xFFFFFFF0u; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    SetTickCountSource({});
    // The clock itself never runs backwards between two readings.
    const quint32 a = GetTickCount();
    const quint32 b = GetTickCount();
    EXPECT_LT(GetElapsedTicks(a, b), 1000u);
}

} // namespace
