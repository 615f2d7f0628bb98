/*
 * Checks gfx::MulDiv, which computes a * b / c through a product wider than 32 bits, rounds halves
 * away from zero, and answers -1 when c is zero or the quotient leaves the int32 range.
 */
#include "platform/gfx/MulDiv.h"

#include <gtest/gtest.h>

#include <limits>

using gfx::MulDiv;

TEST(MulDiv, RoundsHalvesAwayFromZeroWithWideIntermediate)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // Signs matter to the rounding: -7 * 1 / 2 is -3.5 and must become -4, not the -3 that
    // truncation gives.
    const struct {
        int32_t a, b, c, expected;
    } cases[] = {
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, -1, 2, -1},
        {-1, -1, 2, 1},
        {-7, 1, 2, -4},
        {7, 1, -2, -4},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {-2, 1, 3, -1},
        {800, 4, 90, 36},   // 35.56
        {801, 50, 100, 401}, // 400.5
        {401, 600, 801, 300},
        {296, 600, 800, 222},
        {0, 5, 7, 0},
        {kMax, kMax, kMax, kMax}, // the product needs 62 bits
        {kMin, kMin, kMin, kMin},
        {100000, 100000, 1000, 10000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(MulDiv, ZeroDivisorAndOverflowGiveMinusOne)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(MulDiv(7, 1, 0), -1);
    EXPECT_EQ(MulDiv(0, 0, 0), -1);
    // Twice kMax and the negation of kMin both exceed kMax, so neither quotient fits in int32.
    EXPECT_EQ(MulDiv(kMax, 2, 1), -1);
    EXPECT_EQ(MulDiv(kMin, -1, 1), -1);
    EXPECT_EQ(MulDiv(kMin, 1, 1), kMin);
}
