/*
 * Pins down MulDiv: a * b / c worked out in a wider type and rounded half away from zero, giving
 * -1 for a zero divisor or a result beyond int32. It also checks FloorDiv and CeilDiv, which round
 * toward minus and plus infinity for every sign mix, including __int128 operands.
 */
#include "platform/gfx/MulDiv.h"

#include <gtest/gtest.h>

#include <limits>

using gfx::MulDiv;

TEST(MulDiv, RoundsHalvesAwayFromZeroWithWideIntermediate)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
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
    // For example, -7 * 1 / 2 = -3.5 rounds to -4, and 401 * 600 / 801 = 240600 / 801 ≈ 300.37
    // rounds to 300.
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(MulDiv, ZeroDivisorAndOverflowGiveMinusOne)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(MulDiv(7, 1, 0), -1);
    EXPECT_EQ(MulDiv(0, 0, 0), -1);
    EXPECT_EQ(MulDiv(kMax, 2, 1), -1);
    // kMin * -1 is 2^31, one past int32's maximum, so it gives -1; kMin * 1 / 1 fits and comes
    // back unchanged.
    EXPECT_EQ(MulDiv(kMin, -1, 1), -1);
    EXPECT_EQ(MulDiv(kMin, 1, 1), kMin);
}

TEST(FloorAndCeilDiv, RoundTowardTheirInfinityWhateverTheSigns)
{
    const struct {
        int64_t numerator, denominator, floor, ceil;
    } cases[] = {
        {7, 2, 3, 4}, {-7, 2, -4, -3}, {7, -2, -4, -3}, {-7, -2, 3, 4}, {6, 3, 2, 2}, {-6, 3, -2, -2}, {0, -5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gfx::FloorDiv(c.numerator, c.denominator), c.floor) << c.numerator << " / " << c.denominator;
        EXPECT_EQ(gfx::CeilDiv(c.numerator, c.denominator), c.ceil) << c.numerator << " / " << c.denominator;
    }
    // 128-bit operands, as the polygon edges use: the quotient does not fit 64 bits.
    const __int128 big = static_cast<__int128>(1) << 100;
    // (-2^100 - 1) / 2 is -2^99 - 0.5, which floors to -2^99 - 1; truncation would give -2^99
    // instead.
    EXPECT_TRUE(gfx::FloorDiv<__int128>(-big - 1, 2) == -(big / 2) - 1);
}
