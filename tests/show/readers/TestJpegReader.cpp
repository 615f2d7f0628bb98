#include "show/readers/JpegReader.h"

#include "show/readers/Resample.h"

#include "tests/TestData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <jpeglib.h>

using gfx::ColorRef;
using gfx::MakeColor;
using platform::TPictureError;

namespace {

struct EncodeRequest {
    int width = 16;
    int height = 16;
    J_COLOR_SPACE input = JCS_RGB; // JCS_RGB takes 3 bytes a pixel, JCS_CMYK 4
    J_COLOR_SPACE stored = JCS_YCbCr;
    bool progressive = false;
    // Bytes of pixel (x, y), in the input colour space's order.
    std::function<std::vector<uint8_t>(int x, int y)> pixel;
};

// Encodes at quality 100 without chroma subsampling, so plain colours come back within a step or
// two of what went in.
std::vector<uint8_t> EncodeJpeg(const EncodeRequest& request)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(request.width);
    info.image_height = static_cast<JDIMENSION>(request.height);
    info.in_color_space = request.input;
    info.input_components = request.input == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, request.stored);
    for (int c = 0; c < info.num_components; ++c)
        info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_set_quality(&info, 100, TRUE);
    if (request.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row;
    for (int y = 0; y < request.height; ++y) {
        row.clear();
        for (int x = 0; x < request.width; ++x)
            for (uint8_t byte : request.pixel(x, y))
                row.push_back(byte);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// Red, green, blue and white quadrants.
std::vector<uint8_t> QuadrantPixel(int x, int y)
{
    static const std::vector<uint8_t> kColours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    return kColours[(y >= 8 ? 2 : 0) + (x >= 8 ? 1 : 0)];
}

void ExpectNear(ColorRef actual, ColorRef expected, int tolerance, int x, int y)
{
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        EXPECT_NEAR(a, e, tolerance) << "pixel (" << x << ", " << y << ") channel " << shift / 8;
    }
}

} // namespace

TEST(JpegReader, DecodesTheHandMadeGreyFileToItsExactPixels)
{
    const gfx::Bitmap bitmap = ReadJpeg(TestDataFile("pictures/grey64.jpg"));
    ASSERT_EQ(bitmap.Width(), 64);
    ASSERT_EQ(bitmap.Height(), 64);
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 5)
            ASSERT_EQ(bitmap.PixelAt(x, y), MakeColor(128, 128, 128)) << x << ", " << y;
}

TEST(JpegReader, PutsColoursInBlueGreenRedOrder)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg({.pixel = QuadrantPixel});
    const gfx::Bitmap bitmap = TJpegReader(jpeg).Decode();
    const uint8_t* topLeft = bitmap.Row(2) + 2 * 3;
    EXPECT_GE(topLeft[2], 250); // red lies in the third byte
    EXPECT_LE(topLeft[0], 5);
    ExpectNear(bitmap.PixelAt(12, 3), MakeColor(0, 255, 0), 3, 12, 3);
    ExpectNear(bitmap.PixelAt(3, 12), MakeColor(0, 0, 255), 3, 3, 12);
    ExpectNear(bitmap.PixelAt(12, 12), MakeColor(255, 255, 255), 3, 12, 12);
}

// Print workflows store CMYK, usually with inverted inks (255 = no ink) behind an Adobe marker,
// which the library writes for both CMYK and YCCK files.
TEST(JpegReader, ConvertsInvertedCmykAndYcckToRgb)
{
    struct Case {
        std::vector<uint8_t> inverted; // C, M, Y, K with 255 meaning no ink
        ColorRef expected;
    };
    const Case cases[] = {
        {{0, 255, 255, 255}, MakeColor(0, 255, 255)},     // full cyan
        {{255, 255, 0, 255}, MakeColor(255, 255, 0)},     // full yellow
        {{255, 255, 255, 127}, MakeColor(127, 127, 127)}, // half black
        {{255, 255, 255, 255}, MakeColor(255, 255, 255)}, // paper
    };
    for (const J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK}) {
        for (const Case& c : cases) {
            const std::vector<uint8_t> jpeg = EncodeJpeg(
                {.width = 8, .height = 8, .input = JCS_CMYK, .stored = stored, .pixel = [&](int, int) {
                     return c.inverted;
                 }});
            const gfx::Bitmap bitmap = TJpegReader(jpeg).Decode();
            SCOPED_TRACE(stored == JCS_CMYK ? "CMYK" : "YCCK");
            ExpectNear(bitmap.PixelAt(4, 4), c.expected, 3, 4, 4);
        }
    }
}

TEST(JpegReader, DecodesAtTheStrongestReductionThatStillCoversTheTarget)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg({.width = 64, .height = 48, .pixel = [](int, int) {
        return std::vector<uint8_t>{40, 80, 120};
    }});
    struct Case {
        int minWidth, minHeight, width, height;
    };
    const Case cases[] = {
        {0, 0, 8, 6},    {8, 6, 8, 6},     {9, 6, 16, 12},  {8, 7, 16, 12},
        {20, 12, 32, 24}, {32, 24, 32, 24}, {33, 1, 64, 48}, {64, 48, 64, 48}, {100, 100, 64, 48},
    };
    for (const Case& c : cases) {
        TJpegReader reader(jpeg);
        EXPECT_EQ(reader.Width(), 64);
        EXPECT_EQ(reader.Height(), 48);
        const gfx::Bitmap bitmap = reader.DecodeAtLeast(c.minWidth, c.minHeight);
        EXPECT_EQ(bitmap.Width(), c.width) << c.minWidth << " x " << c.minHeight;
        EXPECT_EQ(bitmap.Height(), c.height) << c.minWidth << " x " << c.minHeight;
        ExpectNear(bitmap.PixelAt(bitmap.Width() - 1, bitmap.Height() - 1), MakeColor(40, 80, 120), 2,
                   bitmap.Width() - 1, bitmap.Height() - 1);
    }
}

// Fitting averages the rows as the decoder hands them out; the result must be exactly what
// averaging the reduced picture whole gives, for colour and CMYK files alike.
TEST(JpegReader, DecodeFittedAveragesTheReducedRowsAsTheyCome)
{
    const auto cmykPixel = [](int x, int y) {
        return std::vector<uint8_t>{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 5), 200, 230};
    };
    const std::vector<uint8_t> files[] = {
        EncodeJpeg({.width = 64, .height = 48, .pixel = QuadrantPixel}),
        EncodeJpeg({.width = 64, .height = 48, .input = JCS_CMYK, .stored = JCS_CMYK, .pixel = cmykPixel}),
    };
    for (const std::vector<uint8_t>& jpeg : files)
        for (const auto& [width, height] : {std::pair{20, 15}, std::pair{64, 48}, std::pair{7, 3}}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            const gfx::Bitmap fitted = TJpegReader(jpeg).DecodeFitted(width, height);
            EXPECT_EQ(fitted, Resample(TJpegReader(jpeg).DecodeAtLeast(width, height), width, height));
        }
    // Beside the decoder only the result and a few rows are held, never the reduced picture.
    const std::vector<uint8_t> big = EncodeJpeg({.width = 256, .height = 256, .pixel = QuadrantPixel});
    const platform::PictureLimits limits{.maxBytes = 150 * 1024};
    EXPECT_THROW((void)TJpegReader(big, limits).DecodeAtLeast(200, 200), TPictureError);
    EXPECT_NO_THROW((void)TJpegReader(big, limits).DecodeFitted(200, 200));
}

TEST(JpegReader, DecodesOnlyOnce)
{
    TJpegReader reader(TestDataFile("pictures/grey64.jpg"));
    (void)reader.Decode();
    EXPECT_THROW((void)reader.Decode(), std::logic_error);
}

TEST(JpegReader, RefusesDamagedInputFromMemory)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg({.pixel = QuadrantPixel});
    const std::vector<uint8_t> empty;
    const std::vector<uint8_t> firstHalf(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(jpeg.size() / 2));
    std::vector<uint8_t> wrongStart = jpeg;
    wrongStart[1] = 0x00; // no start-of-image marker
    for (const std::vector<uint8_t>* bytes : {&empty, &firstHalf, &std::as_const(wrongStart)})
        EXPECT_THROW(TJpegReader(*bytes).Decode(), TPictureError) << bytes->size() << " bytes";
}

// Some writers leave out the end marker. The scan data is all there, so every pixel decodes as
// in the intact file; only a file whose scan data runs out is refused.
TEST(JpegReader, ReadsAFileThatLacksOnlyItsEndMarker)
{
    for (const bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const std::vector<uint8_t> jpeg =
            EncodeJpeg({.width = 40, .height = 24, .progressive = progressive, .pixel = [](int x, int y) {
                            return std::vector<uint8_t>{static_cast<uint8_t>(6 * x), static_cast<uint8_t>(10 * y), 77};
                        }});
        ASSERT_EQ(jpeg[jpeg.size() - 2], 0xFF);
        ASSERT_EQ(jpeg[jpeg.size() - 1], 0xD9);
        const std::vector<uint8_t> withoutEnd(jpeg.begin(), jpeg.end() - 2);
        EXPECT_EQ(TJpegReader(withoutEnd).Decode(), TJpegReader(jpeg).Decode());
        const std::vector<uint8_t> cutInTheScan(jpeg.begin(), jpeg.end() - 40);
        EXPECT_THROW(TJpegReader(cutInTheScan).Decode(), TPictureError);
    }
}

TEST(JpegReader, RefusesAMissingFile)
{
    EXPECT_THROW(ReadJpeg(TestDataFile("pictures/no-such-file.jpg")), TPictureError);
}

TEST(JpegReader, ChecksTheSizeBeforeDecoding)
{
    const std::vector<uint8_t> jpeg = EncodeJpeg({.width = 64, .height = 48, .pixel = QuadrantPixel});
    EXPECT_NO_THROW(TJpegReader(jpeg, {.maxSide = 64, .maxPixels = 64 * 48}));
    EXPECT_THROW(TJpegReader(jpeg, {.maxSide = 63, .maxPixels = 64 * 48}), TPictureError);
    EXPECT_THROW(TJpegReader(jpeg, {.maxSide = 64, .maxPixels = 64 * 48 - 1}), TPictureError);
}

// A progressive file keeps the coefficients of the whole picture while it decodes, at full size
// whatever the reduction: 256 x 256 pixels in three components take 384 KB. A baseline file of
// the same size needs little beyond its result (192 KB at full size).
TEST(JpegReader, DecodesWithinTheMemoryAllowed)
{
    const auto encode = [](bool progressive) {
        return EncodeJpeg({.width = 256, .height = 256, .progressive = progressive, .pixel = QuadrantPixel});
    };
    const std::vector<uint8_t> baseline = encode(false);
    const std::vector<uint8_t> progressive = encode(true);
    constexpr int64_t kKilobyte = 1024;
    EXPECT_NO_THROW((void)TJpegReader(baseline, {.maxBytes = 300 * kKilobyte}).Decode());
    EXPECT_NO_THROW((void)TJpegReader(baseline, {.maxBytes = 100 * kKilobyte}).DecodeAtLeast(64, 64));
    EXPECT_THROW((void)TJpegReader(baseline, {.maxBytes = 100 * kKilobyte}).Decode(), TPictureError);
    EXPECT_NO_THROW((void)TJpegReader(progressive, {.maxBytes = 1024 * kKilobyte}).Decode());
    EXPECT_THROW((void)TJpegReader(progressive, {.maxBytes = 300 * kKilobyte}).DecodeAtLeast(32, 32), TPictureError);
}
