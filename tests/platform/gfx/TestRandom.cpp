/*
 * Tests the shared, seeded generator. Random(n) stays in [0, n) and gives 0 for n of 1 or less. A
 * seed repeats its sequence and another seed changes it. Draws spread evenly, including over a
 * range large enough that reducing by modulo would skew them.
 */
#include "platform/gfx/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using gfx::Random;
using gfx::RandomSeed;

TEST(Random, StaysInRangeAndGivesZeroForEmptyRange)
{
    // Each test reseeds first because the generator's state is shared between tests.
    RandomSeed(1);
    EXPECT_EQ(Random(0), 0);
    EXPECT_EQ(Random(-5), 0);
    EXPECT_EQ(Random(1), 0);
    for (int i = 0; i < 10000; ++i) {
        const int32_t value = Random(7);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 7);
    }
}

TEST(Random, SameSeedRepeatsTheSequence)
{
    const auto draw = [] {
        std::vector<int32_t> values;
        for (int i = 0; i < 100; ++i)
            values.push_back(Random(1000));
        return values;
    };
    RandomSeed(42);
    const auto first = draw();
    RandomSeed(42);
    EXPECT_EQ(draw(), first);
    RandomSeed(43);
    EXPECT_NE(draw(), first);
}

TEST(Random, SmallRangeIsRoughlyUniform)
{
    RandomSeed(7);
    constexpr int kDraws = 60000;
    std::array<int, 6> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[static_cast<size_t>(Random(6))];
    for (const int count : counts) {
        // Each of the six faces expects 10000 draws; the bounds are 9500 and 10500, within 5
        // percent.
        EXPECT_GT(count, kDraws / 6 * 95 / 100);
        EXPECT_LT(count, kDraws / 6 * 105 / 100);
    }
}

TEST(Random, LargeRangeHasNoModuloBias)
{
    // For n = 1.5 * 2^30, reducing 32 random bits with "% n" would land below 2^30 three times
    // in four; a uniform draw does so two times in three.
    RandomSeed(11);
    // The values below 2^30 make up 2^30 / (1.5 * 2^30) = 2/3 of this range.
    constexpr int32_t kRange = 0x60000000;
    constexpr int kDraws = 20000;
    int below = 0;
    for (int i = 0; i < kDraws; ++i)
        below += Random(kRange) < (1 << 30) ? 1 : 0;
    const double share = static_cast<double>(below) / kDraws;
    // A tolerance of 0.02 separates the uniform 0.667 from the 0.75 that modulo reduction would
    // give.
    EXPECT_NEAR(share, 2.0 / 3.0, 0.02);
}
