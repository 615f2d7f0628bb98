#include "platform/gfx/Raster.h"
#include "platform/gfx/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using gfx::Bitmap;
using gfx::ColorRef;
using gfx::Rect;

namespace {

constexpr ColorRef kOld = 0x00ABCDEF;

// A bitmap whose every pixel is different: red is x, green is y.
Bitmap Numbered(int32_t width, int32_t height)
{
    Bitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, gfx::MakeColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7));
    }
    return bitmap;
}

// Which source pixel a target pixel shows, as "x,y", or "." where the old content remains.
std::string Describe(const Bitmap& bitmap)
{
    std::string text;
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const ColorRef c = bitmap.PixelAt(x, y);
            text += c == kOld ? std::string(".") : std::to_string(gfx::RedOf(c)) + "," + std::to_string(gfx::GreenOf(c));
            text += x + 1 < bitmap.Width() ? " " : "\n";
        }
    }
    return text;
}

} // namespace

TEST(CopyScaled, EnlargesTwoByTwoToFiveByFiveByRepeatingPixels)
{
    Bitmap target(5, 5, kOld);
    gfx::CopyScaled(target, {0, 0, 5, 5}, Numbered(2, 2), {0, 0, 2, 2});
    EXPECT_EQ(Describe(target), "0,0 0,0 0,0 1,0 1,0\n"
                                "0,0 0,0 0,0 1,0 1,0\n"
                                "0,0 0,0 0,0 1,0 1,0\n"
                                "0,1 0,1 0,1 1,1 1,1\n"
                                "0,1 0,1 0,1 1,1 1,1\n");
}

TEST(CopyScaled, ShrinksEachAxisOnItsOwn)
{
    Bitmap target(2, 3, kOld);
    gfx::CopyScaled(target, {0, 0, 2, 3}, Numbered(4, 3), {0, 0, 4, 3});
    EXPECT_EQ(Describe(target), "0,0 2,0\n"
                                "0,1 2,1\n"
                                "0,2 2,2\n");
}

TEST(CopyScaled, ClipsToTargetKeepingTheMappingOfTheWholeDestination)
{
    // A slide half outside: the visible part shows the source's right half, not a rescaled whole.
    Bitmap target(4, 1, kOld);
    gfx::CopyScaled(target, {-2, 0, 2, 1}, Numbered(4, 1), {0, 0, 4, 1});
    EXPECT_EQ(Describe(target), "2,0 3,0 . .\n");

    // Enlarged by 2 and clipped on the left: target column 0 is destination pixel 3.
    Bitmap wide(3, 1, kOld);
    gfx::CopyScaled(wide, {-3, 0, 5, 1}, Numbered(4, 1), {0, 0, 4, 1});
    EXPECT_EQ(Describe(wide), "1,0 2,0 2,0\n");
}

TEST(CopyScaled, EmptyRectanglesDrawNothing)
{
    const Bitmap source = Numbered(3, 3);
    const Rect empties[] = {{0, 0, 0, 3}, {1, 1, 1, 1}, {3, 0, 0, 3}, {0, 3, 3, 0}};
    for (const Rect& empty : empties) {
        Bitmap target(3, 3, kOld);
        gfx::CopyScaled(target, empty, source, {0, 0, 3, 3});
        gfx::CopyScaled(target, {0, 0, 3, 3}, source, empty);
        EXPECT_EQ(target, Bitmap(3, 3, kOld)) << empty;
    }
}

TEST(CopyScaled, SourceRectangleIsClippedToTheSourceBeforeScaling)
{
    Bitmap target(4, 1, kOld);
    gfx::CopyScaled(target, {0, 0, 4, 1}, Numbered(3, 1), {1, 0, 5, 1}); // columns 1..2 exist
    EXPECT_EQ(Describe(target), "1,0 1,0 2,0 2,0\n");
}

TEST(CopyScaled, FastPathsMatchPlainSampling)
{
    // Random rectangles exercise the row copies, the repeated-row copies and the column map;
    // every pixel is compared with the sampling rule applied one pixel at a time.
    gfx::RandomSeed(2024);
    const Bitmap source = Numbered(13, 11);
    for (int round = 0; round < 400; ++round) {
        const Rect dest{gfx::Random(30) - 10, gfx::Random(30) - 10, gfx::Random(30) - 5, gfx::Random(30) - 5};
        const Rect from{gfx::Random(13), gfx::Random(11), gfx::Random(14), gfx::Random(12)};
        Bitmap target(16, 14, kOld);
        gfx::CopyScaled(target, dest, source, from);
        for (int32_t y = 0; y < target.Height(); ++y) {
            for (int32_t x = 0; x < target.Width(); ++x) {
                ColorRef expected = kOld;
                if (!dest.IsEmpty() && !from.IsEmpty() && dest.Contains({x, y})) {
                    const int32_t sx = from.left + (x - dest.left) * from.Width() / dest.Width();
                    const int32_t sy = from.top + (y - dest.top) * from.Height() / dest.Height();
                    expected = source.PixelAt(sx, sy);
                }
                ASSERT_EQ(target.PixelAt(x, y), expected) << "dest " << dest << " source " << from << " at " << x << "," << y;
            }
        }
    }
}

TEST(StretchCopy, WideRowsMatchPlainSamplingInEitherDirection)
{
    // Rows long enough to be put together in groups, enlarged, shrunk a little or a lot, mirrored,
    // and clipped on either side: the pixels just outside the drawn run must keep the old picture.
    gfx::RandomSeed(77);
    const Bitmap source = Numbered(41, 3);
    for (int round = 0; round < 300; ++round) {
        const int32_t width = (gfx::Random(2) == 0 ? 1 : -1) * (1 + gfx::Random(90));
        const int32_t x = gfx::Random(80) - 10;
        const Rect from{gfx::Random(20), 0, 21 + gfx::Random(21), 3};
        Bitmap target(67, 2, kOld);
        gfx::StretchCopy(target, x, 0, width, 2, source, from);
        const int32_t magnitude = width > 0 ? width : -width;
        for (int32_t column = 0; column < target.Width(); ++column) {
            const int32_t step = width > 0 ? column - x : x - column;
            ColorRef expected = kOld;
            if (step >= 0 && step < magnitude)
                expected = source.PixelAt(from.left + step * from.Width() / magnitude, 0);
            ASSERT_EQ(target.PixelAt(column, 0), expected)
                << "x " << x << " width " << width << " source " << from << " at " << column;
        }
    }
}

TEST(StretchCopy, NegativeExtentsRunBackwardsFromTheOrigin)
{
    // Width -3 from x = 3 covers columns 1..3, column 3 showing the first source column.
    Bitmap target(5, 1, kOld);
    gfx::StretchCopy(target, 3, 0, -3, 1, Numbered(3, 1), {0, 0, 3, 1});
    EXPECT_EQ(Describe(target), ". 2,0 1,0 0,0 .\n");

    Bitmap flipped(2, 3, kOld);
    gfx::StretchCopy(flipped, 0, 2, 2, -3, Numbered(2, 3), {0, 0, 2, 3});
    EXPECT_EQ(Describe(flipped), "0,2 1,2\n"
                                 "0,1 1,1\n"
                                 "0,0 1,0\n");

    // Mirrored and enlarged, with the origin outside the target on the right.
    Bitmap clipped(3, 1, kOld);
    gfx::StretchCopy(clipped, 4, 0, -4, 1, Numbered(2, 1), {0, 0, 2, 1});
    EXPECT_EQ(Describe(clipped), ". 1,0 1,0\n");

    Bitmap untouched(3, 1, kOld);
    gfx::StretchCopy(untouched, 0, 0, 0, 1, Numbered(2, 1), {0, 0, 2, 1});
    EXPECT_EQ(untouched, Bitmap(3, 1, kOld));
}

TEST(Draw, CopiesPixelForPixelClippedToTheTarget)
{
    Bitmap target(3, 2, kOld);
    gfx::Draw(target, {-1, 1}, Numbered(3, 2));
    EXPECT_EQ(Describe(target), ". . .\n"
                                "1,0 2,0 .\n");

    Bitmap whole(2, 2, kOld);
    gfx::DrawWhole(whole, Numbered(3, 1)); // larger in x, smaller in y
    EXPECT_EQ(Describe(whole), "0,0 1,0\n"
                               ". .\n");

    Bitmap far(2, 2, kOld);
    gfx::Draw(far, {std::numeric_limits<int32_t>::max() - 1, 0}, Numbered(3, 1));
    EXPECT_EQ(far, Bitmap(2, 2, kOld));
}

TEST(Fill, PaintsOnlyTheClippedArea)
{
    Bitmap target(3, 3, kOld);
    gfx::Fill(target, {-5, 1, 2, 9}, gfx::MakeColor(1, 2, 3));
    EXPECT_EQ(Describe(target), ". . .\n"
                                "1,2 1,2 .\n"
                                "1,2 1,2 .\n");
}

TEST(TileDraw, RepeatsTheTileFromTheAreaCornerIncludingTheLastPartialRowAndColumn)
{
    // A 64 x 64 tile over 200 x 100: columns 0..200 div 64 = 3 and rows 0..1, so 4 x 2 tiles
    // reaching to (256, 128), beyond the area but inside this larger target.
    Bitmap tile(64, 64, gfx::MakeColor(0, 0, 1));
    tile.SetPixel(0, 0, gfx::MakeColor(0, 0, 2));
    Bitmap target(300, 200, kOld);
    gfx::TileDraw(target, {0, 0, 200, 100}, tile);

    int corners = 0;
    for (int32_t y = 0; y < target.Height(); ++y) {
        for (int32_t x = 0; x < target.Width(); ++x) {
            const ColorRef c = target.PixelAt(x, y);
            const bool inTiles = x < 256 && y < 128;
            ASSERT_EQ(c != kOld, inTiles) << x << "," << y;
            if (c == gfx::MakeColor(0, 0, 2)) {
                ++corners;
                EXPECT_EQ(x % 64, 0);
                EXPECT_EQ(y % 64, 0);
            }
        }
    }
    EXPECT_EQ(corners, 8);
}

TEST(TileDraw, OffsetAndHugeAreasStayAlignedAndCheap)
{
    Bitmap tile = Numbered(3, 2);
    Bitmap target(4, 3, kOld);
    gfx::TileDraw(target, {-4, -1, 8, 3}, tile);
    // Tiles start at x = -4, -1, 2, 5 and y = -1, 1, 3.
    EXPECT_EQ(Describe(target), "1,1 2,1 0,1 1,1\n"
                                "1,0 2,0 0,0 1,0\n"
                                "1,1 2,1 0,1 1,1\n");

    // Billions of tiles in theory; only the few over the target are drawn.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    Bitmap one(1, 1, gfx::MakeColor(5, 5, 5));
    Bitmap covered(4, 3, kOld);
    gfx::TileDraw(covered, {kMin, kMin, kMax, kMax}, one);
    EXPECT_EQ(covered, Bitmap(4, 3, gfx::MakeColor(5, 5, 5)));

    Bitmap untouched(2, 2, kOld);
    gfx::TileDraw(untouched, {0, 0, 10, 10}, Bitmap());
    EXPECT_EQ(untouched, Bitmap(2, 2, kOld));
}

TEST(DrawClipped, CopiesOnlyTheRegionsPixels)
{
    const Rect boxes[] = {{0, 0, 1, 1}, {2, 0, 3, 2}, {-5, 2, 1, 9}};
    const gfx::Region clip = gfx::Region::FromRects(boxes);
    Bitmap target(3, 3, kOld);
    gfx::DrawClipped(target, Numbered(3, 3), clip);
    EXPECT_EQ(Describe(target), "0,0 . 2,0\n"
                                ". . 2,1\n"
                                "0,2 . .\n");

    Bitmap nothing(3, 3, kOld);
    gfx::DrawClipped(nothing, Numbered(3, 3), gfx::Region());
    EXPECT_EQ(nothing, Bitmap(3, 3, kOld));
}

// Each pixel of `target`, drawn from `source` through `clip` over kOld, is compared with the
// region's own membership test.
void ExpectDrawnThrough(const Bitmap& target, const Bitmap& source, const gfx::Region& clip)
{
    for (int32_t y = 0; y < target.Height(); ++y) {
        for (int32_t x = 0; x < target.Width(); ++x) {
            const ColorRef expected = clip.Contains({x, y}) ? source.PixelAt(x, y) : kOld;
            ASSERT_EQ(target.PixelAt(x, y), expected) << "width " << target.Width() << " source width "
                                                      << source.Width() << " at " << x << "," << y;
        }
    }
}

TEST(DrawClipped, BoxesOfEveryWidthAndWholeRowBandsCopyExactlyTheirPixels)
{
    // Boxes of every width from 1 to 40 pixels and bands spanning whole rows, on bitmaps whose
    // rows follow one another unpadded (width 44) and padded (width 45), sharing all or part of
    // their size: each pixel is compared with the region's own membership test.
    std::vector<Rect> boxes;
    for (int32_t width = 1; width <= 40; ++width)
        boxes.push_back({width % 5, 2 * width, width % 5 + width, 2 * width + 1});
    boxes.push_back({-3, 81, 60, 85});
    boxes.push_back({0, 86, 44, 88});
    boxes.push_back({0, 89, 45, 90});
    const gfx::Region clip = gfx::Region::FromRects(boxes);
    for (const int32_t width : {44, 45}) {
        for (const int32_t sourceWidth : {width, 47}) {
            const Bitmap source = Numbered(sourceWidth, 91);
            Bitmap target(width, 91, kOld);
            gfx::DrawClipped(target, source, clip);
            ExpectDrawnThrough(target, source, clip);
        }
    }
}

TEST(DrawClipped, BandsOfManyNarrowBoxesCopyExactlyTheirPixels)
{
    // Bands of many narrow boxes, as combs make, in every mix of box width (1 to 6 pixels) and
    // gap (1 to 3): most cover half their row or more, some less, and the last has a wide box
    // between narrow ones. Each band is eight rows tall, as tall as a mask is worth building for.
    // The boxes run from left of the bitmaps to right of them, so that the first and last are cut
    // or lie outside; bitmap widths of 61 to 64 pixels end rows inside and outside whole vectors,
    // padded and unpadded, and a wider source leaves part of it unreachable.
    constexpr int32_t kRows = 8;
    std::vector<Rect> boxes;
    int32_t top = 0;
    for (int32_t boxWidth = 1; boxWidth <= 6; ++boxWidth) {
        for (int32_t gap = 1; gap <= 3; ++gap, top += kRows) {
            for (int32_t left = -boxWidth - gap; left < 80; left += boxWidth + gap)
                boxes.push_back({left, top, left + boxWidth, top + kRows});
        }
    }
    for (int32_t left = -4; left < 80; left += 3) {
        if (left < 24 || left > 60)
            boxes.push_back({left, top, left + 2, top + kRows});
    }
    boxes.push_back({26, top, 60, top + kRows});
    const gfx::Region clip = gfx::Region::FromRects(boxes);
    for (const int32_t width : {61, 62, 63, 64}) {
        for (const int32_t sourceWidth : {width, 70}) {
            const Bitmap source = Numbered(sourceWidth, top + kRows);
            Bitmap target(width, top + kRows, kOld);
            gfx::DrawClipped(target, source, clip);
            ExpectDrawnThrough(target, source, clip);
        }
    }
}
