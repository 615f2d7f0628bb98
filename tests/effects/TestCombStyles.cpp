// The comb styles: every row (or column) of the picture is checked against the band it belongs
// to, so a band that starts from the wrong edge, snaps too early or lands on the wrong comb shows
// up with its row number.

#include "effects/RegionFamilies.h"
#include "tests/effects/FrameFixtures.h"
#include "tests/effects/RegionStyleSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

using gfx::Rect;
using gfx::Region;
using regions::BoxesWithin;
using regions::Picture;

constexpr int kCombStyles[] = {60, 61, 62, 63, 64, 71, 72, 73, 74, 75, 86, 87,
                               88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99};

class CombStylesTest : public ::testing::Test {
protected:
    CombStylesTest() { AddCombStyles(registry_); }

    [[nodiscard]] Region StyleRegion(int style, int32_t width, int32_t height, int32_t progress) const
    {
        return regions::StyleRegion(registry_, style, width, height, progress);
    }

    TStyleRegistry registry_;
};

// What one line of the picture shows along its length, lo <= v < hi (nothing when lo == hi).
struct Reach {
    int32_t lo = 0;
    int32_t hi = 0;
};

enum class Bands { Horizontal, Vertical };

struct CombCase {
    int style;
    int progress;
    Bands bands;
    Reach firstComb;  // lines 10k to 10k + 4
    Reach secondComb; // lines 10k + 5 to 10k + 9
};

// On 800 x 600 with Step 4: N = 36, and X = 8P, Y = 6P.
const CombCase kCombCases[] = {
    // Style 60, first comb from the right, then the second from the right. At P = 20 the extent
    // is 320; at P = 48 it is 768, within the lead of 800, so the bands snap full; at P = 75 the
    // extent is 1200 and the second comb reaches in by 400.
    {60, 20, Bands::Horizontal, {480, 800}, {}},
    {60, 48, Bands::Horizontal, {0, 800}, {}},
    {60, 75, Bands::Horizontal, {0, 800}, {400, 800}},
    {61, 20, Bands::Horizontal, {0, 320}, {}},
    {61, 75, Bands::Horizontal, {0, 800}, {0, 400}},
    {62, 20, Bands::Horizontal, {0, 320}, {}},
    {62, 75, Bands::Horizontal, {0, 800}, {400, 800}},
    {63, 20, Bands::Horizontal, {480, 800}, {}},
    {63, 75, Bands::Horizontal, {0, 800}, {0, 400}},
    // Style 64 fills both combs at once, from opposite edges, and has no lead: even at P = 98
    // (extent 784, within 36 of the end) nothing snaps.
    {64, 25, Bands::Horizontal, {600, 800}, {0, 200}},
    {64, 98, Bands::Horizontal, {16, 800}, {0, 784}},
    // The vertical combs: bottom for right, top for left.
    {71, 20, Bands::Vertical, {360, 600}, {}},
    {71, 75, Bands::Vertical, {0, 600}, {300, 600}},
    {72, 20, Bands::Vertical, {0, 240}, {}},
    {72, 75, Bands::Vertical, {0, 600}, {0, 300}},
    {73, 75, Bands::Vertical, {0, 600}, {300, 600}},
    {74, 20, Bands::Vertical, {360, 600}, {}},
    {74, 75, Bands::Vertical, {0, 600}, {0, 300}},
    {75, 25, Bands::Vertical, {450, 600}, {0, 150}},
};

TEST_F(CombStylesTest, EveryLineShowsItsCombsReach)
{
    constexpr int32_t W = 800, H = 600;
    for (const CombCase& c : kCombCases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " P=" << c.progress);
        const Region region = StyleRegion(c.style, W, H, c.progress);
        const bool horizontal = c.bands == Bands::Horizontal;
        const int32_t lines = horizontal ? H : W;
        for (int32_t line = 0; line < lines; ++line) {
            const Reach reach = line % 10 < 5 ? c.firstComb : c.secondComb;
            const Rect wholeLine = horizontal ? Rect{0, line, W, line + 1} : Rect{line, 0, line + 1, H};
            const Rect shown = horizontal ? Rect{reach.lo, line, reach.hi, line + 1}
                                          : Rect{line, reach.lo, line + 1, reach.hi};
            const std::vector<Rect> expected =
                reach.lo == reach.hi ? std::vector<Rect>{} : std::vector<Rect>{shown};
            ASSERT_EQ(BoxesWithin(region, wholeLine), expected) << "line " << line;
        }
    }
}

// The first phase lays a band at every multiple of 10 below H + 5: for H = 600 the last one,
// rows 600 to 604, lies below the picture. The second phase stops at the last band inside.
TEST_F(CombStylesTest, BandsRunOnePastTheLastRow)
{
    EXPECT_EQ(StyleRegion(60, 800, 600, 20).Bounds(), (Rect{480, 0, 800, 605}));
    EXPECT_EQ(StyleRegion(60, 800, 600, 75).Bounds(), (Rect{0, 0, 800, 600}));
    // On 603 rows the band from 600 reaches the picture's last three rows.
    EXPECT_TRUE(StyleRegion(60, 800, 603, 20).Contains({799, 602}));
}

// Style 99 at P = 25 (extents 400 and 300): one weave holds the first-comb rows over columns 400
// to 799 and the first-comb columns over rows 300 to 599, the other the same from the left and
// the top. Only the 5 x 5 squares where the two cross remain, in the top-right and bottom-left
// quarters.
TEST_F(CombStylesTest, MeetingWeavesKeepOnlyTheCrossings)
{
    std::vector<Rect> squares;
    for (int32_t y = 0; y < 600; y += 10) {
        for (int32_t x = 0; x < 800; x += 10) {
            const bool topRight = y < 300 && x >= 400;
            const bool bottomLeft = y >= 300 && x < 400;
            if (topRight || bottomLeft)
                squares.push_back({x, y, x + 5, y + 5});
        }
    }
    const Region region = StyleRegion(99, 800, 600, 25);
    EXPECT_TRUE(region.CheckInvariants());
    EXPECT_EQ(region, Region::FromRects(squares));
    // At P = 48 both weaves have snapped their first combs full, so they agree, and the crossing
    // is either of them: the far weave alone is style 86.
    EXPECT_EQ(StyleRegion(99, 800, 600, 48), StyleRegion(86, 800, 600, 48));
}

// Two combs together: the horizontal and the vertical bands both show, and only they.
TEST_F(CombStylesTest, WovenStylesLayBothCombs)
{
    // Style 87 at P = 20: horizontal first-comb rows from the right over 480..799, vertical
    // first-comb columns from the top over rows 0..239.
    const Region region = StyleRegion(87, 800, 600, 20);
    EXPECT_TRUE(region.Contains({480, 500}));  // a horizontal band only
    EXPECT_TRUE(region.Contains({100, 239}));  // a vertical band only
    EXPECT_FALSE(region.Contains({479, 500}));
    EXPECT_FALSE(region.Contains({100, 240}));
    EXPECT_FALSE(region.Contains({105, 100})); // second-comb column, first-comb row, left part
    // The same bands as the horizontal-only style 60 and the vertical-only style 72 together.
    EXPECT_EQ(region, StyleRegion(60, 800, 600, 20).United(StyleRegion(72, 800, 600, 20)));
}

TEST_F(CombStylesTest, EveryStyleGoesFromNothingToTheWholePicture)
{
    struct Size {
        int32_t width, height;
    };
    for (const Size size : {Size{800, 600}, Size{600, 800}, Size{803, 597}}) {
        for (const int style : kCombStyles) {
            SCOPED_TRACE(testing::Message() << "style " << style << " " << size.width << "x" << size.height);
            const Region picture = Picture(size.width, size.height);
            EXPECT_TRUE(StyleRegion(style, size.width, size.height, 0).Intersected(picture).IsEmpty());
            EXPECT_EQ(StyleRegion(style, size.width, size.height, 100).Intersected(picture), picture);
        }
    }
}

// With Step 4 (N = 36) on 800 x 600 a band snaps full at P = 48 (extents 2X = 768, 2Y = 576) and
// at P = 96 (X = 768, Y = 576); with Step 1 (N = 9) it does not. So a style that uses the lead
// draws a different frame at one of them, and a style without one draws the same.
TEST_F(CombStylesTest, OnlyStylesWithALeadDependOnTheStep)
{
    constexpr int kStylesWithoutLead[] = {64, 75, 98};
    for (const int style : kCombStyles) {
        SCOPED_TRACE(style);
        const bool usesLead = std::find(std::begin(kStylesWithoutLead), std::end(kStylesWithoutLead), style) ==
                              std::end(kStylesWithoutLead);
        bool differs = false;
        for (const int progress : {48, 96}) {
            differs = differs || regions::StyleRegion(registry_, style, 800, 600, progress, 4) !=
                                     regions::StyleRegion(registry_, style, 800, 600, progress, 1);
        }
        EXPECT_EQ(differs, usesLead);
    }
}

// A first-comb band snaps full only when its extent comes strictly within the lead of the
// picture's width: 764 + 36 = 800 does not, 765 + 36 does.
TEST(CombRegion, LeadSnapsOnlyBandsThatComeWithinIt)
{
    EXPECT_EQ(CombRegion(764, 0, 800, 600, 36, cmFarThenFar, cmNone).Bounds(), (Rect{36, 0, 800, 605}));
    EXPECT_EQ(CombRegion(765, 0, 800, 600, 36, cmFarThenFar, cmNone).Bounds(), (Rect{0, 0, 800, 605}));
    EXPECT_EQ(CombRegion(0, 565, 800, 600, 36, cmNone, cmNearThenNear).Bounds(), (Rect{0, 0, 805, 600}));
}

TEST(CombRegion, NoModeMeansNoBands)
{
    EXPECT_TRUE(CombRegion(400, 300, 800, 600, 36, cmNone, cmNone).IsEmpty());
    EXPECT_EQ(CombRegion(400, 300, 800, 600, 36, cmFarThenFar, cmNone).Bounds(), (Rect{400, 0, 800, 605}));
    EXPECT_EQ(CombRegion(400, 300, 800, 600, 36, cmNone, cmFarThenFar).Bounds(), (Rect{0, 300, 805, 600}));
}

// The frame as the tail draws it, on a picture small enough to write out: 80 x 60 at P = 20,
// where style 60 shows the first-comb rows from column 48 (extent 32, lead 4).
TEST_F(CombStylesTest, FrameShowsTheNewPictureInTheBandsOnly)
{
    const gfx::Bitmap oldFrame = fixtures::CoordinatePicture(80, 60, fixtures::Picture::Old);
    const gfx::Bitmap newFrame = fixtures::CoordinatePicture(80, 60, fixtures::Picture::New);
    const gfx::Bitmap frame = regions::ComposeRegionFrame(oldFrame, newFrame, StyleRegion(60, 80, 60, 20), 20);
    gfx::Bitmap expected = oldFrame;
    for (int32_t y = 0; y < 60; y += 10)
        gfx::CopyScaled(expected, {48, y, 80, y + 5}, newFrame, {48, y, 80, y + 5});
    EXPECT_EQ(fixtures::FirstDifference(frame, expected), "");
}

} // namespace
