// The cross-fade and the corner rotations. Both have fast paths (vectorised division, fixed-point
// walking), so besides the documented pixels every fast result is compared byte for byte with a
// per-pixel version written straight from the formulas, on odd sizes and many Progress values.

#include "effects/PixelFamilies.h"
#include "platform/gfx/Raster.h"
#include "tests/effects/FrameFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

namespace {

using fixtures::CoordinatePicture;
using fixtures::FirstDifference;
using fixtures::Picture;

// Bytes that run through all 256 values at different rates per channel, so that every product
// and remainder of the blend shows up.
gfx::Bitmap PatternPicture(int32_t width, int32_t height, uint32_t salt)
{
    gfx::Bitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int32_t i = 0; i < 3 * width; ++i) {
            const uint32_t mixed = static_cast<uint32_t>(i) * 37u + static_cast<uint32_t>(y) * 101u + salt;
            row[i] = static_cast<uint8_t>(mixed * 2654435761u >> 24);
        }
    }
    return bitmap;
}

void ReferenceBlend(gfx::Bitmap& display, const gfx::Bitmap& newFrame, int32_t P)
{
    for (int32_t y = 0; y < newFrame.Height(); ++y) {
        for (int32_t i = 0; i < 3 * newFrame.Width(); ++i) {
            uint8_t& d = display.Row(y)[i];
            const int32_t n = newFrame.Row(y)[i];
            d = static_cast<uint8_t>((d * (100 - P)) / 100 + (n * P) / 100);
        }
    }
}

void ReferenceRotate(gfx::Bitmap& display, const gfx::Bitmap& newFrame, int32_t cx, int32_t cy, long double a)
{
    const long double c = std::cos(a);
    const long double s = std::sin(a);
    for (int32_t y = 0; y < newFrame.Height(); ++y) {
        for (int32_t x = 0; x < newFrame.Width(); ++x) {
            const long double dx = x - cx;
            const long double dy = y - cy;
            const long double sx = std::nearbyint(dx * c - dy * s) + cx;
            const long double sy = std::nearbyint(dx * s + dy * c) + cy;
            if (sx >= 0 && sx < display.Width() && sy >= 0 && sy < display.Height())
                display.SetPixel(x, y, newFrame.PixelAt(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
        }
    }
}

long double AngleAt(int32_t P)
{
    return (100 - P) * std::numbers::pi_v<long double> / 200;
}

struct TSize {
    int32_t width;
    int32_t height;
};

// The last one spans more than one tile of the rotation's walk in both directions.
constexpr TSize kOddSizes[] = {{37, 23}, {101, 7}, {1, 1}, {23, 37}, {13, 64}, {531, 37}};
constexpr int32_t kProgressValues[] = {0, 1, 13, 30, 50, 64, 77, 99, 100};

// Runs one pixel-mode style the way the frame pipeline does: the display starts as OldFrame, or as
// anything at all for a style that sets every pixel itself, the style works on it, and at
// Progress 100 the new picture is drawn whole.
gfx::Bitmap ComposeStyle(int style, int32_t P, const gfx::Bitmap& oldFrame, const gfx::Bitmap& newFrame)
{
    TStyleRegistry registry;
    AddCrossFadeStyles(registry);
    AddRotationStyles(registry);
    const auto& recipe = std::get<TPixelRecipe>(registry.Find(style));
    gfx::Bitmap display = recipe.setsEveryPixel ? PatternPicture(oldFrame.Width(), oldFrame.Height(), 9) : oldFrame;
    recipe.draw(display, oldFrame, newFrame, {.W = newFrame.Width(), .H = newFrame.Height(), .P = P});
    if (P == 100)
        gfx::DrawWhole(display, newFrame);
    return display;
}

TEST(BlendFramesTest, TruncatesBothTermsSeparately)
{
    struct Case {
        int32_t P;
        uint8_t expected;
    };
    // 200 * 70 div 100 + 100 * 30 div 100 = 140 + 30; 200 * 1 div 100 + 100 * 99 div 100 = 2 + 99.
    for (const Case& c : {Case{30, 170}, Case{99, 101}, Case{0, 200}, Case{100, 100}}) {
        // Whatever the display held before is of no account.
        gfx::Bitmap display(5, 3, gfx::MakeColor(7, 7, 7));
        const gfx::Bitmap oldFrame(5, 3, gfx::MakeColor(200, 200, 200));
        const gfx::Bitmap newFrame(5, 3, gfx::MakeColor(100, 100, 100));
        BlendFrames(display, oldFrame, newFrame, c.P);
        EXPECT_EQ(display, gfx::Bitmap(5, 3, gfx::MakeColor(c.expected, c.expected, c.expected))) << "P=" << c.P;
    }
}

TEST(BlendFramesTest, MatchesThePerByteFormulaOnOddSizes)
{
    for (const TSize size : kOddSizes) {
        const gfx::Bitmap oldFrame = PatternPicture(size.width, size.height, 1);
        const gfx::Bitmap newFrame = PatternPicture(size.width, size.height, 2);
        for (int32_t P = 0; P <= 100; ++P) {
            gfx::Bitmap fast = PatternPicture(size.width, size.height, 3);
            BlendFrames(fast, oldFrame, newFrame, P);
            gfx::Bitmap expected = oldFrame;
            ReferenceBlend(expected, newFrame, P);
            ASSERT_EQ(fast, expected) << size.width << "x" << size.height << " P=" << P;
        }
    }
}

// Every pair of bytes at every Progress: the division by 100 must hold for all products. The
// display is also the old picture here, as it may be.
TEST(BlendFramesTest, IsExactForEveryPairOfBytes)
{
    gfx::Bitmap oldFrame(256, 256);
    gfx::Bitmap newFrame(256, 256);
    for (int32_t y = 0; y < 256; ++y) {
        for (int32_t x = 0; x < 256; ++x) {
            oldFrame.SetPixel(x, y, gfx::MakeColor(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255));
            newFrame.SetPixel(x, y, gfx::MakeColor(static_cast<uint8_t>(y), static_cast<uint8_t>(x), 0));
        }
    }
    for (int32_t P = 0; P <= 100; ++P) {
        gfx::Bitmap fast = oldFrame;
        BlendFrames(fast, fast, newFrame, P);
        gfx::Bitmap expected = oldFrame;
        ReferenceBlend(expected, newFrame, P);
        ASSERT_EQ(fast, expected) << "P=" << P;
    }
}

TEST(RotateFrameTest, SwingsAboutTheTopLeftCornerAtHalfProgress)
{
    const gfx::Bitmap oldFrame = CoordinatePicture(20, 12, Picture::Old);
    const gfx::Bitmap newFrame = CoordinatePicture(20, 12, Picture::New);
    gfx::Bitmap display = oldFrame;
    RotateFrame(display, newFrame, -1, -1, AngleAt(50));
    // (0, 0) looks up (-1, 0), outside the picture; (10, 0) looks up (6, 7).
    EXPECT_EQ(display.PixelAt(0, 0), oldFrame.PixelAt(0, 0));
    EXPECT_EQ(display.PixelAt(10, 0), newFrame.PixelAt(6, 7));
}

TEST(RotateFrameTest, MatchesTheExtendedPrecisionFormulaOnOddSizes)
{
    for (const TSize size : kOddSizes) {
        const gfx::Bitmap oldFrame = CoordinatePicture(size.width, size.height, Picture::Old);
        const gfx::Bitmap newFrame = CoordinatePicture(size.width, size.height, Picture::New);
        const int32_t pivots[][2] = {{-1, -1}, {-1, size.height}, {size.width, -1}, {size.width, size.height}};
        for (const auto& pivot : pivots) {
            for (int32_t P = 0; P <= 100; ++P) {
                gfx::Bitmap fast = oldFrame;
                RotateFrame(fast, newFrame, pivot[0], pivot[1], AngleAt(P));
                gfx::Bitmap expected = oldFrame;
                ReferenceRotate(expected, newFrame, pivot[0], pivot[1], AngleAt(P));
                ASSERT_EQ(FirstDifference(fast, expected), "")
                    << size.width << "x" << size.height << " pivot (" << pivot[0] << ", " << pivot[1] << ") P=" << P;
            }
        }
    }
}

// With sin a exactly 1/2, the row through the pivot has source y = dx / 2: a tie at every odd dx,
// which the fixed-point walk cannot settle on its own and ties to even must decide.
TEST(RotateFrameTest, SettlesExactTiesToEven)
{
    long double a = std::asin(0.5L);
    for (int nudge = 0; nudge < 64 && std::sin(a) != 0.5L; ++nudge)
        a = std::nextafter(a, std::sin(a) < 0.5L ? 1.0L : 0.0L);
    ASSERT_EQ(std::sin(a), 0.5L);

    const gfx::Bitmap oldFrame = CoordinatePicture(61, 41, Picture::Old);
    const gfx::Bitmap newFrame = CoordinatePicture(61, 41, Picture::New);
    gfx::Bitmap fast = oldFrame;
    RotateFrame(fast, newFrame, 0, 20, a);
    gfx::Bitmap expected = oldFrame;
    ReferenceRotate(expected, newFrame, 0, 20, a);
    EXPECT_EQ(FirstDifference(fast, expected), "");
    // dx = 5: source y = 20 + round(2.5) = 22, not 23.
    EXPECT_EQ(fast.PixelAt(5, 20), newFrame.PixelAt(static_cast<int32_t>(std::nearbyint(5 * std::cos(a))), 22));
}

// A pivot too far out for fixed point makes the whole frame take the extended formula.
TEST(RotateFrameTest, FarPivotTakesTheExtendedFormulaThroughout)
{
    const gfx::Bitmap oldFrame = CoordinatePicture(37, 23, Picture::Old);
    const gfx::Bitmap newFrame = CoordinatePicture(37, 23, Picture::New);
    constexpr int32_t kFar = 1 << 29;
    for (const long double a : {0.0L, 1e-8L, -3e-8L}) {
        gfx::Bitmap fast = oldFrame;
        RotateFrame(fast, newFrame, kFar, 11, a);
        gfx::Bitmap expected = oldFrame;
        ReferenceRotate(expected, newFrame, kFar, 11, a);
        EXPECT_EQ(FirstDifference(fast, expected), "") << "a=" << static_cast<double>(a);
    }
}

// The three bitmaps always share one size; should they not, only the area they share is touched.
TEST(PixelStylesTest, WorkOnlyOnTheAreaBothBitmapsShare)
{
    const gfx::Bitmap newFrame = CoordinatePicture(9, 7, Picture::New);
    gfx::Bitmap blended(5, 11, gfx::MakeColor(200, 200, 200));
    BlendFrames(blended, blended, newFrame, 100);
    EXPECT_EQ(blended.PixelAt(4, 6), newFrame.PixelAt(4, 6));
    EXPECT_EQ(blended.PixelAt(4, 7), gfx::MakeColor(200, 200, 200));

    gfx::Bitmap rotated(5, 11, gfx::MakeColor(200, 200, 200));
    RotateFrame(rotated, newFrame, -1, -1, 0.0L);
    EXPECT_EQ(rotated.PixelAt(4, 6), newFrame.PixelAt(4, 6));
    EXPECT_EQ(rotated.PixelAt(4, 7), gfx::MakeColor(200, 200, 200));
}

TEST(PixelStylesTest, ProgressZeroShowsTheOldPictureAndHundredTheNew)
{
    const gfx::Bitmap oldFrame = CoordinatePicture(37, 23, Picture::Old);
    const gfx::Bitmap newFrame = CoordinatePicture(37, 23, Picture::New);
    for (int style = 118; style <= 122; ++style) {
        EXPECT_EQ(FirstDifference(ComposeStyle(style, 0, oldFrame, newFrame), oldFrame), "") << "style " << style;
        EXPECT_EQ(FirstDifference(ComposeStyle(style, 100, oldFrame, newFrame), newFrame), "") << "style " << style;
    }
}

// The registered styles use the pivots one pixel off each corner and the angle (100 - P) pi / 200.
TEST(PixelStylesTest, StylesMatchTheFormulasAtEveryProgress)
{
    const gfx::Bitmap oldFrame = PatternPicture(29, 17, 3);
    const gfx::Bitmap newFrame = PatternPicture(29, 17, 4);
    struct Pivot {
        int style;
        int32_t cx;
        int32_t cy;
    };
    const Pivot pivots[] = {{119, -1, -1}, {120, -1, 17}, {121, 29, -1}, {122, 29, 17}};
    for (const int32_t P : kProgressValues) {
        gfx::Bitmap blended = oldFrame;
        ReferenceBlend(blended, newFrame, P);
        EXPECT_EQ(ComposeStyle(118, P, oldFrame, newFrame), blended) << "P=" << P;
        for (const Pivot& pivot : pivots) {
            gfx::Bitmap rotated = oldFrame;
            ReferenceRotate(rotated, newFrame, pivot.cx, pivot.cy, AngleAt(P));
            if (P == 100)
                rotated = newFrame;
            EXPECT_EQ(ComposeStyle(pivot.style, P, oldFrame, newFrame), rotated)
                << "style " << pivot.style << " P=" << P;
        }
    }
}

} // namespace
