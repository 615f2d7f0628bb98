// The rounded sweeps, the irises and the triangles, checked pixel for pixel on an 800 x 600
// picture and through their behaviour at the ends of a transition.

#include "effects/RegionFamilies.h"
#include "platform/gfx/MulDiv.h"
#include "tests/effects/FrameFixtures.h"
#include "tests/effects/RegionStyleSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using gfx::Rect;
using gfx::Region;
using regions::BoxesWithin;
using regions::Picture;

constexpr int kRoundStyles[] = {58, 59, 69, 70, 80, 81, 82, 83, 84, 85,
                                110, 111, 112, 113, 114, 115, 116, 117};

class RoundStylesTest : public ::testing::Test {
protected:
    RoundStylesTest() { AddRoundStyles(registry_); }

    [[nodiscard]] Region StyleRegion(int style, int32_t width, int32_t height, int32_t progress) const
    {
        return regions::StyleRegion(registry_, style, width, height, progress);
    }

    TStyleRegistry registry_;
};

// At Progress 50 on 800 x 600 the leading side of each sweep is one quarter or one half of an
// ellipse. Written in doubled coordinates, so that pixel centres are odd whole numbers, the test
// of a centre against the ellipse is exact in integers. `towardX` and `towardY` say on which side
// of the ellipse's centre lines the shape is rounded (0: on both sides); elsewhere it is full.
struct LeadingEllipse {
    int style;
    int64_t centreX2, centreY2; // doubled centre
    int64_t radiusX2, radiusY2; // doubled radii
    int towardX, towardY;
};

bool InsideSweep(const LeadingEllipse& e, int32_t x, int32_t y)
{
    const int64_t dx = 2 * x + 1 - e.centreX2;
    const int64_t dy = 2 * y + 1 - e.centreY2;
    const bool rounded = (e.towardX == 0 || dx * e.towardX > 0) && (e.towardY == 0 || dy * e.towardY > 0);
    const int64_t rx = e.radiusX2, ry = e.radiusY2;
    return !rounded || dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
}

TEST_F(RoundStylesTest, SweepsLeadWithTheirEllipseAtProgress50)
{
    const LeadingEllipse cases[] = {
        // Region::FromRoundRect(-1600, -5, 800, 605, 1600, 1600): the corner is limited to 1600 by 610,
        // so the right side is half an ellipse centred on (0, 300) with radii 800 and 305.
        {58, 0, 600, 1600, 610, +1, 0},
        {59, 1600, 600, 1600, 610, -1, 0},
        // The same from the top and the bottom: corners limited to 810 by 1200.
        {69, 800, 0, 810, 1200, 0, +1},
        {70, 800, 1200, 810, 1200, 0, -1},
        // The corner sweeps end in a quarter ellipse of radii W and H...
        {80, 0, 0, 1600, 1200, +1, +1},
        {81, 1600, 0, 1600, 1200, -1, +1},
        {82, 0, 1200, 1600, 1200, +1, -1},
        // ...except from the bottom-right corner, whose corner is 2H wide: a circle of radius H.
        {83, 1200, 1200, 1200, 1200, -1, -1},
    };
    for (const LeadingEllipse& e : cases) {
        SCOPED_TRACE(e.style);
        const Region region = StyleRegion(e.style, 800, 600, 50);
        for (int32_t y = 0; y < 600; ++y) {
            std::vector<Rect> expected;
            for (int32_t x = 0; x < 800; ++x) {
                if (!InsideSweep(e, x, y))
                    continue;
                if (!expected.empty() && expected.back().right == x)
                    ++expected.back().right;
                else
                    expected.push_back({x, y, x + 1, y + 1});
            }
            ASSERT_EQ(BoxesWithin(region, {0, y, 800, y + 1}), expected) << "row " << y;
        }
    }
    EXPECT_EQ(StyleRegion(58, 800, 600, 50).Bounds(), (Rect{-1600, -5, 800, 605}));
}

// On a picture more than twice as tall as wide the corner keeps its full 2W by 2W size: the
// leading side is straight in the middle and rounded only near the ends.
TEST_F(RoundStylesTest, SweepOnATallPictureHasAStraightLeadingSide)
{
    // 100 x 300 at Progress 50: Region::FromRoundRect(-200, -5, 100, 305, 200, 200).
    const Region region = StyleRegion(58, 100, 300, 50);
    for (int32_t y = 95; y < 205; ++y)
        ASSERT_EQ(BoxesWithin(region, {0, y, 100, y + 1}), (std::vector<Rect>{{0, y, 100, y + 1}})) << "row " << y;
    EXPECT_FALSE(region.Contains({50, 0}));
    EXPECT_FALSE(region.Contains({50, 299}));
    EXPECT_TRUE(region.Contains({0, 0}));
}

TEST_F(RoundStylesTest, DiagonalWipeCoversExactlyTheUpperLeftHalfAtProgress50)
{
    const Region region = StyleRegion(110, 800, 600, 50);
    const Region lowerRight = TriangleRegion({800, 0}, {800, 600}, {0, 600});
    EXPECT_TRUE(region.Intersected(lowerRight).IsEmpty());
    EXPECT_EQ(region.United(lowerRight), Picture(800, 600));
    EXPECT_TRUE(region.Contains({399, 299}));
    EXPECT_FALSE(region.Contains({400, 300}));
}

TEST_F(RoundStylesTest, OpeningIrisGrowsFromNothingToThePictureAndBeyond)
{
    EXPECT_TRUE(StyleRegion(84, 800, 600, 0).IsEmpty());
    // P = 99: Region::FromRoundRect(-392, -294, 1192, 894, 1425, 1069).
    const Region nearlyOpen = StyleRegion(84, 800, 600, 99);
    EXPECT_EQ(nearlyOpen.Bounds(), (Rect{-392, -294, 1192, 894}));
    EXPECT_EQ(nearlyOpen.Intersected(Picture(800, 600)), Picture(800, 600));
    // Halfway the iris is centred and rounded: the centre shows, the corners do not.
    const Region half = StyleRegion(84, 800, 600, 50);
    EXPECT_TRUE(half.Contains({400, 300}));
    EXPECT_TRUE(half.Contains({0, 300}));
    EXPECT_FALSE(half.Contains({0, 0}));
    EXPECT_FALSE(half.Contains({799, 599}));
}

TEST_F(RoundStylesTest, ClosingIrisShowsTheBorderFirstAndLeavesAnOldHoleInTheCentre)
{
    EXPECT_TRUE(StyleRegion(85, 800, 600, 0).Intersected(Picture(800, 600)).IsEmpty());
    const Region half = StyleRegion(85, 800, 600, 50);
    for (const gfx::Point corner : {gfx::Point{0, 0}, {799, 0}, {0, 599}, {799, 599}})
        EXPECT_TRUE(half.Contains(corner)) << corner.x << ", " << corner.y;
    EXPECT_FALSE(half.Contains({400, 300}));
    EXPECT_FALSE(half.Contains({0, 300}));
}

// The closing iris is the opening one run backwards and seen from outside: on 800 x 600, where
// X = 8P and Y = 6P exactly, its hole at P is the opening iris at 100 - P.
TEST_F(RoundStylesTest, ClosingIrisIsTheOpeningIrisReversedAndInverted)
{
    const Region picture = Picture(800, 600);
    for (const int progress : {10, 25, 50, 75}) {
        SCOPED_TRACE(progress);
        const Region opening = StyleRegion(84, 800, 600, 100 - progress).Intersected(picture);
        EXPECT_EQ(StyleRegion(85, 800, 600, progress).Intersected(picture), picture.Xored(opening));
    }
}

TEST_F(RoundStylesTest, WedgesMeetOnTheDiagonal)
{
    for (const int style : {114, 115}) {
        SCOPED_TRACE(style);
        EXPECT_EQ(StyleRegion(style, 800, 600, 100), Picture(800, 600));
        const Region half = StyleRegion(style, 800, 600, 50);
        EXPECT_TRUE(half.Contains({0, 599}));
        EXPECT_TRUE(half.Contains({799, 0}));
        EXPECT_FALSE(half.Contains({400, 300}));
    }
}

// The grid of style 117 written as the plain definition: a hundred triangles united one by one.
Region TriangleGridUnitedOneByOne(int32_t width, int32_t height, int32_t progress)
{
    const TFrameQuantities q = ComputeFrameQuantities(width, height, progress, 4);
    const int32_t a = q.X / 5;
    const int32_t e = gfx::MulDiv(q.X / 5, q.H, q.W);
    Region united;
    for (int32_t i = 0; i < 10; ++i) {
        for (int32_t j = 0; j < 10; ++j) {
            const int32_t x0 = j * q.W / 10, y0 = i * q.H / 10;
            united.Unite(TriangleRegion({x0, y0}, {x0 + a, y0}, {x0, y0 + e}));
        }
    }
    return united;
}

TEST_F(RoundStylesTest, TriangleGridIsTheUnionOfItsHundredTriangles)
{
    struct Case {
        int32_t width, height, progress;
    };
    for (const Case c : {Case{800, 600, 50}, Case{800, 600, 73}, Case{333, 251, 37}, Case{251, 333, 88}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " P=" << c.progress);
        const Region region = StyleRegion(117, c.width, c.height, c.progress);
        EXPECT_TRUE(region.CheckInvariants());
        EXPECT_EQ(region, TriangleGridUnitedOneByOne(c.width, c.height, c.progress));
    }
    // At Progress 50 the legs are 80 and 60, the size of a cell: each cell's upper-left half.
    const Region half = StyleRegion(117, 800, 600, 50);
    EXPECT_TRUE(half.Contains({80 + 39, 60 + 29}));
    EXPECT_FALSE(half.Contains({80 + 40, 60 + 30}));
    EXPECT_EQ(StyleRegion(117, 800, 600, 100).Intersected(Picture(800, 600)), Picture(800, 600));
}

// Each blade of style 116 grows from the centre along one edge, clockwise from the bottom-left.
TEST_F(RoundStylesTest, BladesRunClockwiseAlongTheBorder)
{
    const Region region = StyleRegion(116, 800, 600, 25); // X = 200, Y = 150
    EXPECT_TRUE(region.Contains({1, 599 - 100}));         // up the left edge from the bottom
    EXPECT_FALSE(region.Contains({1, 100}));
    EXPECT_TRUE(region.Contains({100, 1}));               // right along the top from the left
    EXPECT_FALSE(region.Contains({700, 1}));
    EXPECT_TRUE(region.Contains({798, 100}));             // down the right edge from the top
    EXPECT_FALSE(region.Contains({798, 500}));
    EXPECT_TRUE(region.Contains({700, 598}));             // left along the bottom from the right
    EXPECT_FALSE(region.Contains({100, 598}));
}

// The region mirrored inside a W x H picture.
Region Mirrored(const Region& region, int32_t width, int32_t height, bool leftRight, bool topBottom)
{
    std::vector<Rect> boxes;
    for (Rect box : region.Boxes()) {
        if (leftRight)
            box = {width - box.right, box.top, width - box.left, box.bottom};
        if (topBottom)
            box = {box.left, height - box.bottom, box.right, height - box.top};
        boxes.push_back(box);
    }
    return Region::FromRects(boxes);
}

// The four diagonal wipes are one triangle mirrored into each corner. At Progress 20 on 800 x 600
// no pixel centre lies on the slanted edge, so the mirror images must match exactly.
TEST_F(RoundStylesTest, DiagonalWipesMirrorEachOther)
{
    const Region fromTopLeft = StyleRegion(110, 800, 600, 20);
    EXPECT_TRUE(fromTopLeft.Contains({0, 0}));
    EXPECT_EQ(StyleRegion(111, 800, 600, 20), Mirrored(fromTopLeft, 800, 600, true, false));
    EXPECT_EQ(StyleRegion(112, 800, 600, 20), Mirrored(fromTopLeft, 800, 600, false, true));
    EXPECT_EQ(StyleRegion(113, 800, 600, 20), Mirrored(fromTopLeft, 800, 600, true, true));
}

// Every shape lies outside the picture at Progress 0 and covers it at Progress 100, whatever the
// picture's proportions.
TEST_F(RoundStylesTest, EveryStyleGoesFromNothingToTheWholePicture)
{
    struct Size {
        int32_t width, height;
    };
    for (const Size size : {Size{800, 600}, Size{600, 800}, Size{640, 64}}) {
        for (const int style : kRoundStyles) {
            SCOPED_TRACE(testing::Message() << "style " << style << " " << size.width << "x" << size.height);
            const Region picture = Picture(size.width, size.height);
            EXPECT_TRUE(StyleRegion(style, size.width, size.height, 0).Intersected(picture).IsEmpty());
            EXPECT_EQ(StyleRegion(style, size.width, size.height, 100).Intersected(picture), picture);
        }
    }
}

// The frame as the tail draws it: the new picture exactly inside the diagonal, the old one
// outside.
TEST_F(RoundStylesTest, FrameShowsTheNewPictureInsideTheRegionOnly)
{
    const gfx::Bitmap oldFrame = fixtures::CoordinatePicture(40, 30, fixtures::Picture::Old);
    const gfx::Bitmap newFrame = fixtures::CoordinatePicture(40, 30, fixtures::Picture::New);
    const gfx::Bitmap frame =
        regions::ComposeRegionFrame(oldFrame, newFrame, StyleRegion(110, 40, 30, 50), 50);
    gfx::Bitmap expected = oldFrame;
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            // Centre (x + 1/2, y + 1/2) strictly above the line from (40, 0) to (0, 30).
            if (30 * (2 * x + 1) + 40 * (2 * y + 1) < 2 * 40 * 30)
                expected.SetPixel(x, y, newFrame.PixelAt(x, y));
        }
    }
    EXPECT_EQ(fixtures::FirstDifference(frame, expected), "");
}

} // namespace
