// The readers that hand out their picture row by row (PNG, TIFF, HEIC and AVIF) and the WebP reader that
// shrinks while decoding: refusals before any pixel is decoded, and the rows reaching the result.
// A build without the HEIF reader (the Windows one) leaves out the HEIC and AVIF cases.
#ifdef IMAGESAVER_HEIF_READER
#include "show/readers/HeifReader.h"
#endif
#include "show/readers/PngReader.h"
#include "show/readers/TiffReader.h"
#include "show/readers/WebpReader.h"

#include "tests/TestData.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

const gfx::ColorRef kBackground = gfx::MakeColor(10, 20, 30);

// Reads a picture whole with the reader of `format` (".png", ".tif", ".webp", or any HEIF
// extension).
gfx::Bitmap ReadWhole(const platform::PictureSource& source, std::string_view format,
                      const platform::PictureLimits& limits = {})
{
    if (format == ".webp")
        return TWebpReader(source, kBackground, limits).Decode();
    if (format == ".png") {
        TPngReader reader(source, kBackground, limits);
        return ReadRows(reader, limits);
    }
    if (format == ".tif") {
        TTiffReader reader(source, kBackground, limits);
        return ReadRows(reader, limits);
    }
#ifdef IMAGESAVER_HEIF_READER
    THeifReader reader(source, kBackground, limits);
    return ReadRows(reader, limits);
#else
    throw std::invalid_argument("no reader for " + std::string(format));
#endif
}

gfx::Bitmap ReadWhole(const std::filesystem::path& file) { return ReadWhole(file, file.extension().string()); }

} // namespace

TEST(RowReaders, MalformedAndOversizedFilesAreRefused)
{
    std::vector<std::string> names = {"truncated.png", "corrupt.png",  "huge.png",      "giant-within-limits.png",
                                      "truncated.webp", "corrupt.webp", "huge.webp",     "truncated.tif",
                                      "corrupt.tif",    "huge.tif",     "absurd-strip-size.tif"};
    std::vector<std::string> formats = {".png", ".tif", ".webp"};
#ifdef IMAGESAVER_HEIF_READER
    names.insert(names.end(), {"truncated.heic", "corrupt.heic", "huge.heic", "truncated.avif", "corrupt.avif",
                               "huge.avif", "huge-canvas.heic", "identity-of-no-picture.heic"});
    formats.push_back(".heic");
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_THROW((void)ReadWhole(TestDataFile("malformed/" + name)), platform::TPictureError);
    }
    const std::vector<uint8_t> text = ReadBytes(TestDataFile("malformed/not-a-picture.jpg"));
    for (const std::string& format : formats)
        EXPECT_THROW((void)ReadWhole(std::span<const uint8_t>(text), format), platform::TPictureError) << format;
}

// The memory a picture needs is weighed against the limits from its header alone: a picture that
// fits when shrunk row by row is refused whole, before its first row is decoded.
TEST(RowReaders, MemoryIsCheckedBeforeTheFirstRow)
{
    // 20000 x 20000 pixels: 1.2 GB as a bitmap.
    TPngReader giant(TestDataFile("malformed/giant-within-limits.png"), kBackground);
    EXPECT_THROW((void)ReadRows(giant, platform::PictureLimits{}), platform::TPictureError);

    // An interlaced PNG is decoded whole into the reader even when it is shrunk.
    const platform::PictureLimits tight{.maxBytes = 3 * 9 * 4};
    TPngReader interlaced(TestDataFile("pictures/interlaced.png"), kBackground, tight);
    EXPECT_GT(interlaced.BufferBytes(), 3 * 9 * 4);
    EXPECT_THROW((void)ReadRows(interlaced, 1, 3, tight), platform::TPictureError);

#ifdef IMAGESAVER_HEIF_READER
    // The video decoders give the whole picture at once.
    EXPECT_GE(THeifReader(TestDataFile("pictures/blocks.heic"), kBackground).BufferBytes(), 64 * 32 * 3);
#endif
}

TEST(RowReaders, AShrunkPictureIsTheAverageOfItsRows)
{
    // rgba.png: opaque red and blue at alpha 64, one row. Shrunk to one pixel, it is the mean
    // of the two pixels drawn onto the background.
    const std::filesystem::path file = TestDataFile("pictures/rgba.png");
    const gfx::Bitmap whole = ReadWhole(file);
    ASSERT_EQ(whole.Width(), 2);
    TPngReader reader(file, kBackground);
    const gfx::Bitmap shrunk = ReadRows(reader, 1, 1, platform::PictureLimits{});
    ASSERT_EQ(shrunk.Width(), 1);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(shrunk.Row(0)[channel], (whole.Row(0)[channel] + whole.Row(0)[3 + channel]) / 2.0, 0.5);
}

TEST(RowReaders, FilesAndTheirBytesInMemoryReadAlike)
{
    std::vector<std::string> names = {"pictures/rgba.png", "pictures/rgba.webp", "pictures/tiles.tif"};
#ifdef IMAGESAVER_HEIF_READER
    names.insert(names.end(), {"pictures/blocks.heic", "pictures/blocks.avif"});
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = TestDataFile(name);
        const std::vector<uint8_t> bytes = ReadBytes(file);
        EXPECT_EQ(ReadWhole(std::span<const uint8_t>(bytes), file.extension().string()), ReadWhole(file));
    }
}
