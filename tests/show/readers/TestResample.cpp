#include "show/readers/Resample.h"

#include <gtest/gtest.h>

#include <random>

using gfx::MakeColor;

namespace {

// A bitmap one row high whose pixels are grey levels.
gfx::Bitmap GreyRow(std::initializer_list<uint8_t> levels)
{
    gfx::Bitmap row(static_cast<int32_t>(levels.size()), 1);
    int32_t x = 0;
    for (const uint8_t level : levels)
        row.SetPixel(x++, 0, MakeColor(level, level, level));
    return row;
}

std::vector<int> GreyLevels(const gfx::Bitmap& row)
{
    std::vector<int> levels;
    for (int32_t x = 0; x < row.Width(); ++x)
        levels.push_back(static_cast<int>(row.PixelAt(x, 0) & 0xFF));
    return levels;
}

gfx::Bitmap Noise(int32_t width, int32_t height, unsigned seed)
{
    gfx::Bitmap bitmap(width, height);
    std::mt19937 random(seed);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width * 3; ++x)
            bitmap.Row(y)[x] = static_cast<uint8_t>(random());
    return bitmap;
}

double MeanOfChannel(const gfx::Bitmap& bitmap, int channel)
{
    double sum = 0;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x)
            sum += bitmap.Row(y)[x * 3 + channel];
    return sum / (static_cast<double>(bitmap.Width()) * bitmap.Height());
}

} // namespace

TEST(Resample, WeighsSourcePixelsByTheAreaTheyCover)
{
    struct Case {
        gfx::Bitmap source;
        int32_t width;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {GreyRow({0, 100, 50, 250}), 2, {50, 150}},  // halving averages pairs
        {GreyRow({0, 90, 180}), 2, {30, 150}},       // 1.5 pixels each: (0 + 45) / 1.5, (45 + 180) / 1.5
        {GreyRow({0, 90}), 3, {0, 45, 90}},          // enlarging blends only across the border
        {GreyRow({10, 20, 30, 40, 50}), 1, {30}},    // everything into one pixel
        {GreyRow({7, 200, 13}), 3, {7, 200, 13}},    // same size: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(GreyLevels(Resample(c.source, c.width, 1)), c.expected);
}

TEST(Resample, KeepsAPlainColourExact)
{
    const gfx::ColorRef colour = MakeColor(201, 7, 99);
    struct Size {
        int32_t width, height;
    };
    const std::pair<Size, Size> cases[] = {
        {{7, 5}, {3, 2}}, {{3, 2}, {10, 7}}, {{1, 1}, {5, 4}}, {{100, 3}, {3, 100}}, {{6000, 1}, {1620, 1}},
    };
    for (const auto& [from, to] : cases) {
        const gfx::Bitmap result = Resample(gfx::Bitmap(from.width, from.height, colour), to.width, to.height);
        ASSERT_EQ(result.Width(), to.width);
        ASSERT_EQ(result.Height(), to.height);
        for (int32_t y = 0; y < to.height; ++y)
            for (int32_t x = 0; x < to.width; ++x)
                ASSERT_EQ(result.PixelAt(x, y), colour) << from.width << "x" << from.height << " to "
                                                        << to.width << "x" << to.height;
    }
}

TEST(Resample, ShrinkingKeepsTheMeanOfEveryChannel)
{
    const gfx::Bitmap source = Noise(97, 61, 5);
    const gfx::Bitmap result = Resample(source, 23, 17);
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(MeanOfChannel(result, channel), MeanOfChannel(source, channel), 0.5) << channel;
}

// Far beyond 181:1 each source pixel weighs less than the rounding error that all of them
// together make; that error must still be spread without pushing any weight below zero.
TEST(Resample, ShrinksByAnyRatioToTheAreaMean)
{
    struct Case {
        int32_t sourceWidth, sourceHeight, width, height;
    };
    const Case cases[] = {
        {19859, 2, 100, 1}, {2, 19859, 1, 100}, {20000, 1, 1, 1}, {20000, 3, 7, 2}, {400, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << " x " << c.sourceHeight << " to " << c.width
                                        << " x " << c.height);
        // Black with one white pixel, which covers too little of any target pixel to lift it
        // by more than one step. It lies at the start of the first target pixel, the one that
        // took up the rounding error.
        gfx::Bitmap source(c.sourceWidth, c.sourceHeight, MakeColor(0, 0, 0));
        source.SetPixel(0, 0, MakeColor(255, 255, 255));
        const gfx::Bitmap result = Resample(source, c.width, c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                ASSERT_LE(result.PixelAt(x, y) & 0xFF, 1u) << x << ", " << y;
    }
}

TEST(Resample, KeepsTheTwoAxesApart)
{
    // A vertical ramp shrunk only in width keeps every row's level.
    gfx::Bitmap ramp(9, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 9; ++x)
            ramp.SetPixel(x, y, MakeColor(static_cast<uint8_t>(60 * y), 0, 0));
    const gfx::Bitmap result = Resample(ramp, 2, 4);
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(result.PixelAt(1, y), MakeColor(static_cast<uint8_t>(60 * y), 0, 0));
}

TEST(Resample, HandlesEmptySizes)
{
    EXPECT_TRUE(Resample(gfx::Bitmap(4, 4), 0, 3).IsEmpty());
    EXPECT_TRUE(Resample(gfx::Bitmap(), 0, 0).IsEmpty());
    EXPECT_THROW((void)Resample(gfx::Bitmap(), 2, 2), std::invalid_argument);
}
