#include "shells/win32/platform/Win32CaptionRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

using gfx::MakeColor;
using platform::Font;

namespace {

class Win32CaptionRendererTest : public testing::Test {
protected:
    // Wine's font mapper finds the desktop's DejaVu Sans through fontconfig.
    static Font Caption(gfx::ColorRef color = MakeColor(255, 255, 255), int32_t size = 20)
    {
        Font font;
        font.face = "DejaVu Sans";
        font.size = size;
        font.color = color;
        return font;
    }

    // The smallest rectangle holding every pixel that differs from `background`.
    static gfx::Rect Inked(const gfx::Bitmap& bitmap, gfx::ColorRef background)
    {
        gfx::Rect inked{bitmap.Width(), bitmap.Height(), 0, 0};
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                if (bitmap.PixelAt(x, y) != background)
                    inked = {std::min(inked.left, x), std::min(inked.top, y), std::max(inked.right, x + 1),
                             std::max(inked.bottom, y + 1)};
        return inked;
    }

    platform::Win32CaptionRenderer renderer_;
};

} // namespace

TEST_F(Win32CaptionRendererTest, DrawsInsideTheMeasuredBoxAtThePoint)
{
    const gfx::ColorRef background = MakeColor(0, 0, 80);
    gfx::Bitmap bitmap(300, 100, background);
    const Font font = Caption();
    const platform::TextExtent extent = renderer_.Measure("Hello caption", font);
    renderer_.Draw(bitmap, {40, 30}, "Hello caption", font);

    const gfx::Rect inked = Inked(bitmap, background);
    ASSERT_FALSE(inked.IsEmpty());
    const gfx::Rect box{40, 30, 40 + extent.width, 30 + extent.height};
    EXPECT_EQ(inked.Intersected(box), inked) << "ink " << inked << " outside " << box;
    EXPECT_GT(inked.Width(), extent.width * 3 / 4);
    EXPECT_GT(inked.Height(), extent.height / 3);
}

// Smoothed edges blend the font's colour into what lies beneath, and leave the rest as it was.
TEST_F(Win32CaptionRendererTest, DrawsInTheFontColourWithSmoothEdges)
{
    const gfx::ColorRef background = MakeColor(0, 0, 80);
    gfx::Bitmap bitmap(200, 60, background);
    renderer_.Draw(bitmap, {5, 5}, "Smooth", Caption(MakeColor(255, 0, 0)));
    bool fullyCovered = false;
    bool partlyCovered = false;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const gfx::ColorRef pixel = bitmap.PixelAt(x, y);
            ASSERT_EQ(gfx::GreenOf(pixel), 0) << "green at " << x << ", " << y;
            // Red comes in as the background's blue goes out.
            EXPECT_NEAR(gfx::RedOf(pixel), 255 - gfx::BlueOf(pixel) * 255 / 80, 4) << x << ", " << y;
            fullyCovered |= pixel == MakeColor(255, 0, 0);
            partlyCovered |= gfx::RedOf(pixel) > 0 && gfx::RedOf(pixel) < 255;
        }
    EXPECT_TRUE(fullyCovered);
    EXPECT_TRUE(partlyCovered);
}

TEST_F(Win32CaptionRendererTest, MeasuresInPointsAtTheScreenResolution)
{
    const platform::TextExtent small = renderer_.Measure("Mm", Caption({}, 12));
    const platform::TextExtent large = renderer_.Measure("Mm", Caption({}, 24));
    EXPECT_GT(small.width, 0);
    EXPECT_NEAR(large.height, 2 * small.height, 2);
    EXPECT_NEAR(large.width, 2 * small.width, 2);
    EXPECT_EQ(renderer_.Measure("", Caption()).width, 0);
    EXPECT_EQ(renderer_.Measure("", Caption()).height, small.height * 20 / 12);
}

TEST_F(Win32CaptionRendererTest, BoldTextIsWiderThanNormal)
{
    Font bold = Caption();
    bold.bold = true;
    EXPECT_GT(renderer_.Measure("Hello caption", bold).width,
              renderer_.Measure("Hello caption", Caption()).width);
}

TEST_F(Win32CaptionRendererTest, WritesLineBreaksAsSpaces)
{
    EXPECT_EQ(renderer_.Measure("one\ntwo\r\n", Caption()), renderer_.Measure("one two  ", Caption()));
}

// The text is UTF-8: an accented letter is one glyph, as wide as its plain letter and with ink
// above it, not the two glyphs its bytes would be in the Windows code page.
TEST_F(Win32CaptionRendererTest, DrawsTextBeyondAscii)
{
    EXPECT_EQ(renderer_.Measure("\xC3\xA9", Caption()).width, renderer_.Measure("e", Caption()).width);
    gfx::Bitmap plain(60, 60);
    renderer_.Draw(plain, {10, 5}, "e", Caption());
    gfx::Bitmap accented(60, 60);
    renderer_.Draw(accented, {10, 5}, "\xC3\xA9", Caption());
    EXPECT_LT(Inked(accented, 0).top, Inked(plain, 0).top - 2);

    gfx::Bitmap greek(100, 60);
    renderer_.Draw(greek, {5, 5}, "\xCE\xA9\xCE\xB6", Caption()); // Omega, zeta
    EXPECT_FALSE(Inked(greek, 0).IsEmpty());
    EXPECT_NE(renderer_.Measure("\xCE\xA9\xCE\xB6", Caption()), renderer_.Measure("??", Caption()));
}

TEST_F(Win32CaptionRendererTest, FallsBackToAnotherFontForAMissingFace)
{
    Font missing = Caption();
    missing.face = "No Such Face At All";
    gfx::Bitmap bitmap(200, 60);
    renderer_.Draw(bitmap, {5, 5}, "Fallback", missing);
    EXPECT_FALSE(Inked(bitmap, 0).IsEmpty());
    EXPECT_GT(renderer_.Measure("Fallback", missing).width, 0);
}

// Text reaching out over any edge is cut there: nothing is written beyond the bitmap's pixels,
// not even into the padding at the end of its rows.
TEST_F(Win32CaptionRendererTest, ClipsTextReachingOutOfTheBitmap)
{
    const gfx::Point positions[] = {{-30, 5}, {20, -10}, {30, 12}, {-500, -500}, {500, 500}};
    for (const gfx::Point at : positions) {
        gfx::Bitmap bitmap(47, 20); // 141 bytes of pixels in rows of 144
        renderer_.Draw(bitmap, at, "Clipped caption text", Caption());
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t padding = bitmap.Width() * 3; padding < bitmap.Stride(); ++padding)
                ASSERT_EQ(bitmap.Row(y)[padding], 0) << at.x << ", " << at.y;
        const bool reachesIn = at.x < bitmap.Width() && at.y < bitmap.Height() && at.x > -400;
        EXPECT_EQ(Inked(bitmap, 0).IsEmpty(), !reachesIn) << at.x << ", " << at.y;
    }
    gfx::Bitmap empty;
    renderer_.Draw(empty, {0, 0}, "Nothing", Caption());
}

TEST_F(Win32CaptionRendererTest, UnderlineAndStrikeOutDrawLinesAcrossTheText)
{
    Font lined = Caption();
    lined.underline = true;
    lined.strikeOut = true;
    gfx::Bitmap plain(200, 60);
    renderer_.Draw(plain, {5, 5}, ". .", Caption());
    gfx::Bitmap withLines(200, 60);
    renderer_.Draw(withLines, {5, 5}, ". .", lined);
    EXPECT_GT(Inked(withLines, 0).Width(), Inked(plain, 0).Width());
    EXPECT_LT(Inked(withLines, 0).top, Inked(plain, 0).top);
}
