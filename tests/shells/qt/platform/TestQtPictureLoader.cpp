#include "shells/qt/platform/QtPictureLoader.h"

#include "tests/TestData.h"

#include <gtest/gtest.h>

#include <span>

using gfx::ColorRef;
using gfx::MakeColor;
using platform::TPictureError;

namespace {

const ColorRef kBackground = MakeColor(10, 20, 30);

// What a pixel of colour (r, g, b) at `alpha` looks like over kBackground.
ColorRef Over(int r, int g, int b, int alpha)
{
    auto mix = [alpha](int front, int back) {
        return static_cast<uint8_t>((front * alpha + back * (255 - alpha) + 127) / 255);
    };
    return MakeColor(mix(r, 10), mix(g, 20), mix(b, 30));
}

gfx::Bitmap Load(const char* name, std::string_view extension, const platform::PictureLimits& limits = {})
{
    return platform::QtPictureLoader().Load(TestDataFile(name), extension, kBackground, limits);
}

} // namespace

TEST(QtPictureLoader, ReadsASixteenColourBitmap)
{
    // Pixel (x, y) has palette index 4 y + x; index i is red 16 i, green 255 - 16 i, blue 8 i.
    const gfx::Bitmap bitmap = Load("pictures/palette16.bmp", ".BMP");
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const int i = 4 * y + x;
            EXPECT_EQ(bitmap.PixelAt(x, y), MakeColor(16 * i, 255 - 16 * i, 8 * i)) << x << ", " << y;
        }
}

TEST(QtPictureLoader, ShowsThirtyTwoBitBitmapsOpaque)
{
    // The first file leaves the fourth byte 0, the second declares it alpha (0 and 128): either
    // way a Windows bitmap is drawn without blending.
    for (const char* name : {"pictures/rgb32.bmp", "pictures/argb32.bmp"}) {
        const gfx::Bitmap bitmap = Load(name, "bmp");
        ASSERT_EQ(bitmap.Width(), 2) << name;
        EXPECT_EQ(bitmap.PixelAt(0, 0), MakeColor(10, 20, 30)) << name;
        EXPECT_EQ(bitmap.PixelAt(1, 0), MakeColor(200, 150, 100)) << name;
    }
}

TEST(QtPictureLoader, FlattensAnIconOntoTheBackground)
{
    const gfx::Bitmap bitmap = Load("pictures/alpha.ico", ".ico");
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.PixelAt(0, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(bitmap.PixelAt(1, 0), kBackground);
    EXPECT_EQ(bitmap.PixelAt(0, 1), Over(0, 0, 255, 128));
    EXPECT_EQ(bitmap.PixelAt(1, 1), MakeColor(255, 255, 255));
}

TEST(QtPictureLoader, BlendsHalfTransparentPng)
{
    const gfx::Bitmap bitmap = Load("pictures/rgba.png", ".Png");
    EXPECT_EQ(bitmap.PixelAt(0, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(bitmap.PixelAt(1, 0), Over(0, 0, 255, 64));
}

TEST(QtPictureLoader, GoesByTheExtensionNotByTheFileName)
{
    EXPECT_EQ(Load("pictures/palette16.bmp", "bmp"), Load("pictures/palette16.bmp", ".bMp"));
    for (const char* extension : {".xyz", "", ".", ".wmf"})
        EXPECT_THROW(Load("pictures/palette16.bmp", extension), TPictureError) << '"' << extension << '"';
}

TEST(QtPictureLoader, RefusesAMissingFile)
{
    EXPECT_THROW(Load("pictures/no-such-file.bmp", ".bmp"), TPictureError);
}

TEST(QtPictureLoader, ReadsFromMemoryAsFromTheFile)
{
    for (const char* name : {"pictures/palette16.bmp", "pictures/alpha.ico", "pictures/rgba.png"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadBytes(TestDataFile(name));
        const std::string extension = std::filesystem::path(name).extension().string();
        EXPECT_EQ(platform::QtPictureLoader().Load(std::span<const uint8_t>(bytes), extension, kBackground, {}),
                  Load(name, extension));
    }
}

TEST(QtPictureLoader, ChecksSizeAndMemoryAgainstTheLimits)
{
    // palette16.bmp is 4 x 2; its 24-bit bitmap alone takes two rows of 12 bytes.
    EXPECT_NO_THROW((void)Load("pictures/palette16.bmp", ".bmp", {.maxBytes = 1024}));
    EXPECT_THROW((void)Load("pictures/palette16.bmp", ".bmp", {.maxSide = 3, .maxPixels = 100}), TPictureError);
    EXPECT_THROW((void)Load("pictures/palette16.bmp", ".bmp", {.maxBytes = 2 * 12 - 1}), TPictureError);
}
