/*
 * Tests the Qt caption renderer on plain bitmaps: where drawn text lands compared with its
 * measured extent, its colour and smooth edges, how size scales, how line breaks are treated,
 * falling back from a missing face, and clipping. One QGuiApplication is created before the
 * suite's first test and destroyed after its last, and each test gets a fresh renderer_. Caption
 * builds the font, and Inked finds the ink so that it can be checked against the measured box.
 */
#include "shells/qt/platform/QtCaptionRenderer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

using gfx::MakeColor;
using platform::Font;

namespace {

class QtCaptionRendererTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps argc and argv by reference, so these are static to outlive the
        // application.
        static int argc = 1;
        static char name[] = "caption-test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application_.reset(); }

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
        // Starts inverted, with left at the width and right at 0, so it stays empty when no pixel
        // differs; the first differing pixel (x, y) turns it into {x, y, x+1, y+1}.
        gfx::Rect inked{bitmap.Width(), bitmap.Height(), 0, 0};
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x)
                if (bitmap.PixelAt(x, y) != background)
                    inked = {std::min(inked.left, x), std::min(inked.top, y), std::max(inked.right, x + 1),
                             std::max(inked.bottom, y + 1)};
        return inked;
    }

    static inline std::unique_ptr<QGuiApplication> application_;
    platform::QtCaptionRenderer renderer_;
};

} // namespace

TEST_F(QtCaptionRendererTest, DrawsInsideTheMeasuredBoxAtThePoint)
{
    const gfx::ColorRef background = MakeColor(0, 0, 80);
    gfx::Bitmap bitmap(300, 100, background);
    const Font font = Caption();
    const platform::TextExtent extent = renderer_.Measure("Hello caption", font);
    renderer_.Draw(bitmap, {40, 30}, "Hello caption", font);

    const gfx::Rect inked = Inked(bitmap, background);
    ASSERT_FALSE(inked.IsEmpty());
    // The measured extent placed at the draw point; every inked pixel must fall inside it.
    const gfx::Rect box{40, 30, 40 + extent.width, 30 + extent.height};
    EXPECT_EQ(inked.Intersected(box), inked) << "ink " << inked << " outside " << box;
    // Rules out drawing almost nothing: for an extent of 120 by 24, the ink must be wider than 60
    // and taller than 8 pixels.
    EXPECT_GT(inked.Width(), extent.width / 2);
    EXPECT_GT(inked.Height(), extent.height / 3);
}

TEST_F(QtCaptionRendererTest, DrawsInTheFontColourWithSmoothEdges)
{
    // No background is given, and later tests treat the unset colour as 0.
    gfx::Bitmap bitmap(200, 60);
    renderer_.Draw(bitmap, {5, 5}, "Smooth", Caption(MakeColor(255, 0, 0)));
    bool partlyCovered = false;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            const gfx::ColorRef pixel = bitmap.PixelAt(x, y);
            // Only the red byte may be set, so pure red text over the zero background leaves green
            // and blue at zero everywhere.
            ASSERT_EQ(pixel & 0xFFFF00, 0u) << "green or blue at " << x << ", " << y;
            // A red level strictly between 0 and 255 shows an edge pixel that is only partly
            // covered.
            partlyCovered |= gfx::RedOf(pixel) > 0 && gfx::RedOf(pixel) < 255;
        }
    EXPECT_TRUE(partlyCovered);
}

TEST_F(QtCaptionRendererTest, MeasuresInPointsAtTheScreenResolution)
{
    const platform::TextExtent small = renderer_.Measure("Mm", Caption({}, 12));
    const platform::TextExtent large = renderer_.Measure("Mm", Caption({}, 24));
    EXPECT_GT(small.width, 0);
    // Doubling the point size should double the height and width, allowing 2 pixels for rounding.
    EXPECT_NEAR(large.height, 2 * small.height, 2);
    EXPECT_NEAR(large.width, 2 * small.width, 2);
    EXPECT_EQ(renderer_.Measure("", Caption()).width, 0);
}

TEST_F(QtCaptionRendererTest, WritesLineBreaksAsSpaces)
{
    // Each of "\n", "\r" and the pair "\r\n" must measure as spaces, so the pair gives two.
    EXPECT_EQ(renderer_.Measure("one\ntwo\r\n", Caption()), renderer_.Measure("one two  ", Caption()));
}

TEST_F(QtCaptionRendererTest, FallsBackToTheDesktopFontForAMissingFace)
{
    Font missing = Caption();
    missing.face = "MS Sans Serif";
    gfx::Bitmap bitmap(200, 60);
    renderer_.Draw(bitmap, {5, 5}, "Fallback", missing);
    EXPECT_FALSE(Inked(bitmap, 0).IsEmpty());
    EXPECT_GT(renderer_.Measure("Fallback", missing).width, 0);
}

TEST_F(QtCaptionRendererTest, ClipsTextReachingOutOfTheBitmap)
{
    gfx::Bitmap bitmap(50, 20);
    // Starting 30 pixels left of the bitmap, the text must be clipped while its visible part still
    // inks.
    renderer_.Draw(bitmap, {-30, 10}, "Clipped caption text", Caption());
    EXPECT_FALSE(Inked(bitmap, 0).IsEmpty());
    // Drawing into a default-constructed bitmap must simply return.
    gfx::Bitmap empty;
    renderer_.Draw(empty, {0, 0}, "Nothing", Caption());
}
