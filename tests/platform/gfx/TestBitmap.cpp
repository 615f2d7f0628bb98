#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <unistd.h>
#endif

#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

using gfx::Bitmap;
using gfx::MakeColor;

TEST(Bitmap, RowsArePaddedToFourBytes)
{
    const struct {
        int32_t width;
        int32_t stride;
    } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {1920, 5760}};
    for (const auto& c : cases)
        EXPECT_EQ(Bitmap::StrideFor(c.width), c.stride) << "width " << c.width;
}

TEST(Bitmap, StoresPixelsBlueGreenRedTopDown)
{
    Bitmap bitmap(3, 2, MakeColor(1, 2, 3));
    bitmap.SetPixel(2, 1, MakeColor(10, 20, 30));

    EXPECT_EQ(bitmap.SizeInBytes(), 2u * 12u);
    const uint8_t* row = bitmap.Row(1);
    EXPECT_EQ(row[6], 30); // blue
    EXPECT_EQ(row[7], 20); // green
    EXPECT_EQ(row[8], 10); // red
    EXPECT_EQ(bitmap.PixelAt(2, 1), MakeColor(10, 20, 30));
    EXPECT_EQ(bitmap.PixelAt(0, 0), MakeColor(1, 2, 3));
    EXPECT_EQ(bitmap.Row(0)[0], 3);
}

TEST(Bitmap, ZeroSideMeansEmptyWithoutPixels)
{
    for (const auto& [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        const Bitmap bitmap(w, h, MakeColor(9, 9, 9));
        EXPECT_TRUE(bitmap.IsEmpty());
        EXPECT_EQ(bitmap.SizeInBytes(), 0u);
    }
    EXPECT_FALSE(Bitmap(1, 1).IsEmpty());
}

TEST(Bitmap, RejectsImpossibleSizesBeforeAllocating)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    EXPECT_THROW(Bitmap(-1, 10), std::length_error);
    EXPECT_THROW(Bitmap(10, -1), std::length_error);
    EXPECT_THROW(Bitmap(kMax, 1), std::length_error); // the row alone overflows 32 bits
    EXPECT_THROW(Bitmap(kMax / 4, kMax), std::length_error);
    EXPECT_THROW(Bitmap(1 << 20, 1 << 20), std::length_error); // 3 TiB

    Bitmap bitmap(2, 2, MakeColor(5, 6, 7));
    const Bitmap before = bitmap;
    EXPECT_THROW(bitmap.SetSize(kMax / 4, kMax), std::length_error);
    EXPECT_EQ(bitmap, before);
}

TEST(Bitmap, SetSizeKeepsTopLeftAndFillsTheRest)
{
    Bitmap bitmap(2, 2, MakeColor(1, 1, 1));
    bitmap.SetPixel(1, 1, MakeColor(2, 2, 2));

    bitmap.SetSize(3, 3, MakeColor(7, 7, 7));
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.PixelAt(0, 0), MakeColor(1, 1, 1));
    EXPECT_EQ(bitmap.PixelAt(1, 1), MakeColor(2, 2, 2));
    EXPECT_EQ(bitmap.PixelAt(2, 0), MakeColor(7, 7, 7));
    EXPECT_EQ(bitmap.PixelAt(0, 2), MakeColor(7, 7, 7));

    bitmap.SetSize(1, 2);
    EXPECT_EQ(bitmap.Stride(), 4);
    EXPECT_EQ(bitmap.PixelAt(0, 0), MakeColor(1, 1, 1));
    EXPECT_EQ(bitmap.PixelAt(0, 1), MakeColor(1, 1, 1));
}

TEST(Bitmap, PixelAccessOutsideThrows)
{
    Bitmap bitmap(2, 2);
    EXPECT_THROW((void)bitmap.PixelAt(2, 0), std::out_of_range);
    EXPECT_THROW((void)bitmap.PixelAt(0, -1), std::out_of_range);
    EXPECT_THROW(bitmap.SetPixel(-1, 0, 0), std::out_of_range);
}

namespace {

// The process's resident memory, from Linux's own count; elsewhere nothing, and the test checks
// the count of held buffers alone.
std::optional<int64_t> ResidentBytes()
{
#ifdef __linux__
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0;
    int64_t resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
#else
    return std::nullopt;
#endif
}

} // namespace

// A slideshow frees a full-screen bitmap and makes another at every picture, of the screen's
// size or a picture's fitted one. The heap kept every block smaller than the largest it had
// given back, and a long show's memory crept up: each must go back at once.
TEST(Bitmap, LargeBuffersGoBackToTheSystemWhenFreed)
{
    constexpr int64_t kSlack = int64_t{8} << 20;
    const int64_t heldBefore = gfx::HeldLargePixelBuffers();
    const std::optional<int64_t> residentBefore = ResidentBytes();
    // A 4K frame, then pictures fitted to it.
    for (const auto& [width, height] : {std::pair{3840, 2160}, std::pair{3240, 2160}, std::pair{2880, 2160}}) {
        auto frame = std::make_unique<Bitmap>(width, height, MakeColor(1, 2, 3));
        EXPECT_EQ(gfx::HeldLargePixelBuffers(), heldBefore + 1);
        if (residentBefore) {
            EXPECT_GT(*ResidentBytes(), *residentBefore + static_cast<int64_t>(frame->SizeInBytes()) - kSlack);
        }
        frame.reset();
        EXPECT_EQ(gfx::HeldLargePixelBuffers(), heldBefore);
        if (residentBefore) {
            EXPECT_LT(*ResidentBytes(), *residentBefore + kSlack) << "after a bitmap of " << width << "x" << height;
        }
    }
}
