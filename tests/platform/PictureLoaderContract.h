#pragma once

// What every shell's picture loader promises, checked on the same fixtures with the same pixels:
// a shell's test instantiates the suite with its loader type,
//   INSTANTIATE_TYPED_TEST_SUITE_P(Qt, PictureLoaderContract, platform::QtPictureLoader);
#include "platform/PictureLoader.h"
#include "tests/TestData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace picture_loader_contract {

inline const gfx::ColorRef kBackground = gfx::MakeColor(10, 20, 30);

// What a pixel of colour (r, g, b) at `alpha` looks like over kBackground.
inline gfx::ColorRef Over(int r, int g, int b, int alpha)
{
    auto mix = [alpha](int front, int back) {
        return static_cast<uint8_t>((front * alpha + back * (255 - alpha) + 127) / 255);
    };
    return gfx::MakeColor(mix(r, 10), mix(g, 20), mix(b, 30));
}

} // namespace picture_loader_contract

template <typename Loader>
class PictureLoaderContract : public ::testing::Test {
protected:
    static gfx::Bitmap Load(const char* name, std::string_view extension, const platform::PictureLimits& limits = {})
    {
        return Loader().Load(TestDataFile(name), extension, picture_loader_contract::kBackground, limits);
    }
};

TYPED_TEST_SUITE_P(PictureLoaderContract);

TYPED_TEST_P(PictureLoaderContract, ReadsASixteenColourBitmap)
{
    // Pixel (x, y) has palette index 4 y + x; index i is red 16 i, green 255 - 16 i, blue 8 i.
    const gfx::Bitmap bitmap = this->Load("pictures/palette16.bmp", ".BMP");
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const int i = 4 * y + x;
            EXPECT_EQ(bitmap.PixelAt(x, y), gfx::MakeColor(16 * i, 255 - 16 * i, 8 * i)) << x << ", " << y;
        }
}

TYPED_TEST_P(PictureLoaderContract, ShowsThirtyTwoBitBitmapsOpaque)
{
    // The first file leaves the fourth byte 0, the second declares it alpha (0 and 128): either
    // way a Windows bitmap is drawn without blending.
    for (const char* name : {"pictures/rgb32.bmp", "pictures/argb32.bmp"}) {
        const gfx::Bitmap bitmap = this->Load(name, "bmp");
        ASSERT_EQ(bitmap.Width(), 2) << name;
        EXPECT_EQ(bitmap.PixelAt(0, 0), gfx::MakeColor(10, 20, 30)) << name;
        EXPECT_EQ(bitmap.PixelAt(1, 0), gfx::MakeColor(200, 150, 100)) << name;
    }
}

TYPED_TEST_P(PictureLoaderContract, FlattensAnIconOntoTheBackground)
{
    const gfx::Bitmap bitmap = this->Load("pictures/alpha.ico", ".ico");
    ASSERT_EQ(bitmap.Width(), 2);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.PixelAt(0, 0), gfx::MakeColor(255, 0, 0));
    EXPECT_EQ(bitmap.PixelAt(1, 0), picture_loader_contract::kBackground);
    EXPECT_EQ(bitmap.PixelAt(0, 1), picture_loader_contract::Over(0, 0, 255, 128));
    EXPECT_EQ(bitmap.PixelAt(1, 1), gfx::MakeColor(255, 255, 255));
}

TYPED_TEST_P(PictureLoaderContract, RefusesAMissingFile)
{
    EXPECT_THROW((void)this->Load("pictures/no-such-file.bmp", ".bmp"), platform::TPictureError);
}

TYPED_TEST_P(PictureLoaderContract, ChecksSizeAndMemoryAgainstTheLimits)
{
    // palette16.bmp is 4 x 2; its 24-bit bitmap alone takes two rows of 12 bytes.
    EXPECT_NO_THROW((void)this->Load("pictures/palette16.bmp", ".bmp", {.maxBytes = 1024}));
    EXPECT_THROW((void)this->Load("pictures/palette16.bmp", ".bmp", {.maxSide = 3, .maxPixels = 100}),
                 platform::TPictureError);
    EXPECT_THROW((void)this->Load("pictures/palette16.bmp", ".bmp", {.maxBytes = 2 * 12 - 1}), platform::TPictureError);
}

REGISTER_TYPED_TEST_SUITE_P(PictureLoaderContract, ReadsASixteenColourBitmap, ShowsThirtyTwoBitBitmapsOpaque,
                            FlattensAnIconOntoTheBackground, RefusesAMissingFile, ChecksSizeAndMemoryAgainstTheLimits);
