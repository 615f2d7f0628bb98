/*
 * Runs the shared picture-loader contract suite against the Qt loader and adds checks of its own.
 * Half-transparent PNG pixels must come out blended over the contract's background. The format
 * must be chosen by the extension passed in, in any letter case, and not by the file's name.
 * Loading the same bytes from memory must give the same bitmap as loading the file.
 */
#include "shells/qt/platform/QtPictureLoader.h"

#include "tests/TestData.h"
#include "tests/platform/PictureLoaderContract.h"

#include <gtest/gtest.h>

#include <span>

using gfx::MakeColor;
using platform::TPictureError;

namespace {

using picture_loader_contract::kBackground;
using picture_loader_contract::Over;

// Loads a file from the test data over the contract's background, using the default limits unless
// others are passed.
gfx::Bitmap Load(const char* name, std::string_view extension, const platform::PictureLimits& limits = {})
{
    return platform::QtPictureLoader().Load(TestDataFile(name), extension, kBackground, limits);
}

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, PictureLoaderContract, platform::QtPictureLoader);

TEST(QtPictureLoader, BlendsHalfTransparentPng)
{
    const gfx::Bitmap bitmap = Load("pictures/rgba.png", ".Png");
    EXPECT_EQ(bitmap.PixelAt(0, 0), MakeColor(255, 0, 0));
    // Pixel 1,0 is blue at alpha 64, so it must equal what Over gives for that colour laid on the
    // background.
    EXPECT_EQ(bitmap.PixelAt(1, 0), Over(0, 0, 255, 64));
}

TEST(QtPictureLoader, GoesByTheExtensionNotByTheFileName)
{
    EXPECT_EQ(Load("pictures/palette16.bmp", "bmp"), Load("pictures/palette16.bmp", ".bMp"));
    // The file is a readable BMP, yet an unknown extension, an empty one, a lone dot and .wmf must
    // each throw TPictureError.
    for (const char* extension : {".xyz", "", ".", ".wmf"})
        EXPECT_THROW(Load("pictures/palette16.bmp", extension), TPictureError) << '"' << extension << '"';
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

