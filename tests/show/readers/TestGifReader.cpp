#include "show/readers/GifReader.h"

#include "tests/TestData.h"

#include <gtest/gtest.h>

using gfx::ColorRef;
using gfx::MakeColor;

namespace {

// The palette every test file uses.
const ColorRef kPalette[] = {MakeColor(0, 0, 0), MakeColor(255, 0, 0), MakeColor(0, 255, 0),
                             MakeColor(0, 0, 255)};
const ColorRef kBackground = MakeColor(10, 20, 30);

} // namespace

TEST(GifReader, PaintsTransparentPixelsInTheBackgroundColour)
{
    // Pixel (x, y) has index (x + y) % 4, and index 0 is transparent.
    const std::filesystem::path file = TestDataFile("pictures/transparent.gif");
    const gfx::Bitmap fromFile = ReadGif(file, kBackground);
    ASSERT_EQ(fromFile.Width(), 4);
    ASSERT_EQ(fromFile.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const int index = (x + y) % 4;
            EXPECT_EQ(fromFile.PixelAt(x, y), index == 0 ? kBackground : kPalette[index]) << x << ", " << y;
        }
    EXPECT_EQ(ReadGif(ReadBytes(file), kBackground), fromFile);
}

TEST(GifReader, PutsInterlacedRowsInPlaceOnTheLogicalScreen)
{
    // A 2 x 10 frame at (1, 2) on a 4 x 13 screen; frame row y has colour 1 + y % 3.
    const gfx::Bitmap bitmap = ReadGif(TestDataFile("pictures/interlaced.gif"), kBackground);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 13);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inFrame = x >= 1 && x < 3 && y >= 2 && y < 12;
            EXPECT_EQ(bitmap.PixelAt(x, y), inFrame ? kPalette[1 + (y - 2) % 3] : kBackground)
                << x << ", " << y;
        }
}

TEST(GifReader, GrowsTheCanvasForAFrameBeyondTheScreen)
{
    const gfx::Bitmap bitmap = ReadGif(TestDataFile("pictures/beyond-screen.gif"), kBackground);
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 1);
    EXPECT_EQ(bitmap.PixelAt(2, 0), kPalette[3]);
}

TEST(GifReader, ChecksTheScreenSizeAndItsMemoryAgainstTheLimits)
{
    const std::vector<uint8_t> bytes = ReadBytes(TestDataFile("pictures/interlaced.gif"));
    EXPECT_NO_THROW((void)ReadGif(bytes, kBackground, {.maxSide = 13, .maxPixels = 52}));
    EXPECT_THROW((void)ReadGif(bytes, kBackground, {.maxSide = 12, .maxPixels = 52}),
                 platform::TPictureError);
    EXPECT_THROW((void)ReadGif(bytes, kBackground, {.maxSide = 13, .maxPixels = 51}),
                 platform::TPictureError);
    // The 4 x 13 canvas takes 13 rows of 12 bytes, and a row of 2 colour indexes comes with it.
    EXPECT_NO_THROW((void)ReadGif(bytes, kBackground, {.maxBytes = 13 * 12 + 2}));
    EXPECT_THROW((void)ReadGif(bytes, kBackground, {.maxBytes = 13 * 12 + 1}), platform::TPictureError);
}

// A file of a few dozen bytes cannot fill millions of pixels, however well it compresses; it is
// refused before its canvas is allocated, like a file cut short.
TEST(GifReader, RefusesAScreenFarLargerThanItsDataCanFill)
{
    std::vector<uint8_t> bytes = ReadBytes(TestDataFile("pictures/transparent.gif"));
    struct Case {
        uint16_t side;
        bool allowed;
    };
    for (const Case c : {Case{1000, true}, Case{2000, false}}) {
        SCOPED_TRACE(c.side);
        // The logical screen's width and height follow the 6-byte signature, little-endian.
        for (const size_t offset : {6u, 8u}) {
            bytes[offset] = static_cast<uint8_t>(c.side & 0xFF);
            bytes[offset + 1] = static_cast<uint8_t>(c.side >> 8);
        }
        if (c.allowed)
            EXPECT_EQ(ReadGif(bytes, kBackground).PixelAt(c.side - 1, c.side - 1), kBackground);
        else
            EXPECT_THROW((void)ReadGif(bytes, kBackground), platform::TPictureError);
    }
}
