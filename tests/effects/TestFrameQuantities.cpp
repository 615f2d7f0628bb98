/*
 * Checks ComputeFrameQuantities against hand-worked cases (L, the X and Y extents, N and the
 * halves) and checks that a square picture keeps X and Y equal at every Progress.
 */
#include "effects/FrameQuantities.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameQuantities, WorkedExamples)
{
    struct Case {
        int width, height, progress, step;
        // Every expected N here fits L * step / 90 rounded up: 800 * 4 / 90 = 35.56 gives 36, and
        // 800 * 100 / 90 = 888.9 gives 889.
        int L, X, Y, N;
    } const cases[] = {
        {800, 600, 37, 4, 800, 296, 222, 36}, // N = 35.56 rounds up
        {600, 800, 37, 4, 800, 222, 296, 36}, // the longer side is vertical: Y leads
        {801, 600, 50, 4, 801, 401, 300, 36}, // 400.5 rounds away from zero
        {800, 600, 0, 4, 800, 0, 0, 36},
        {800, 600, 100, 100, 800, 800, 600, 889},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " P=" << c.progress);
        const TFrameQuantities q = ComputeFrameQuantities(c.width, c.height, c.progress, c.step);
        EXPECT_EQ(q.L, c.L);
        EXPECT_EQ(q.X, c.X);
        EXPECT_EQ(q.Y, c.Y);
        EXPECT_EQ(q.N, c.N);
        // The halves are expected as integer division: X = 401 gives hx = 200.
        EXPECT_EQ(q.hx, c.X / 2);
        EXPECT_EQ(q.hy, c.Y / 2);
        EXPECT_EQ(q.hW, c.width / 2);
        EXPECT_EQ(q.hH, c.height / 2);
    }
}

// Both extents scale 333 by the same P, so any rounding that differs between X and Y shows up
// here.
TEST(FrameQuantities, SquarePictureKeepsBothExtentsEqual)
{
    for (int progress = 0; progress <= 100; ++progress) {
        const TFrameQuantities q = ComputeFrameQuantities(333, 333, progress, 4);
        EXPECT_EQ(q.X, q.Y) << "P=" << progress;
    }
}

} // namespace
