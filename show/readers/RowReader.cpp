/*
 * Turns a row reader's rows into one bitmap. ReadRows first checks the memory the whole read needs
 * against the limits, then copies rows one to one or passes them to ResampleRows. A lambda wraps
 * the reader and runs the limits' check before every row. FlattenBgraRow draws a row that has
 * alpha onto the background, for straight or premultiplied colour.
 */
#include "show/readers/RowReader.h"

#include "show/readers/Resample.h"

#include <algorithm>
#include <cstring>

namespace {

// What reading to width x height holds at once besides the reader: the result, and for
// averaging two rows of horizontally averaged values at 16 bits, a row of sums at 32 and the
// weights of both axes.
void CheckMemory(const TRowReader& reader, int64_t width, int64_t height, const platform::PictureLimits& limits)
{
    const bool averaged = width != reader.Width() || height != reader.Height();
    // For a 100-pixel-wide target this is 100 * 3 * 8 = 2400 bytes for the two kept rows and the
    // sums, plus 12 bytes a position for both axes' weights.
    const int64_t averaging =
        averaged ? width * 3 * (2 * 2 + 4) + (int64_t{reader.Width()} + reader.Height() + width + height) * 12 : 0;
    platform::CheckPictureMemory(platform::BitmapBytes(width, height) + averaging + reader.BufferBytes(), limits);
}

} // namespace

gfx::Bitmap ReadRows(TRowReader& reader, int32_t width, int32_t height, const platform::PictureLimits& limits)
{
    CheckMemory(reader, width, height, limits);
    // ResampleRows pulls rows through this same lambda, so the check runs before every row on both
    // paths.
    const auto nextRow = [&] {
        platform::CheckReadingGoesOn(limits);
        return reader.NextRow();
    };
    // Any difference in either side means averaging; equal sizes copy the rows exactly.
    if (width != reader.Width() || height != reader.Height())
        return ResampleRows(reader.Width(), reader.Height(), nextRow, width, height);
    gfx::Bitmap bitmap(width, height);
    const size_t rowBytes = static_cast<size_t>(width) * gfx::Bitmap::kBytesPerPixel;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bitmap.Row(y), nextRow(), rowBytes);
    return bitmap;
}

gfx::Bitmap ReadRows(TRowReader& reader, const platform::PictureLimits& limits)
{
    return ReadRows(reader, reader.Width(), reader.Height(), limits);
}

namespace {

// The +127 rounds to nearest: foreground 255 on background 0 at alpha 128 gives 32767 / 255 = 128.
uint8_t Blend(unsigned foreground, unsigned background, unsigned alpha)
{
    return static_cast<uint8_t>((foreground * alpha + background * (255 - alpha) + 127) / 255);
}

// The foreground already carries its alpha, so only the background is scaled. The min keeps a sum
// above 255 from wrapping round.
uint8_t BlendPremultiplied(unsigned foreground, unsigned background, unsigned alpha)
{
    return static_cast<uint8_t>(std::min(255u, foreground + (background * (255 - alpha) + 127) / 255));
}

} // namespace

void FlattenBgraRow(const uint8_t* bgra, uint8_t* bgr, int32_t width, gfx::ColorRef background, TAlpha alpha)
{
    const unsigned blue = gfx::BlueOf(background), green = gfx::GreenOf(background), red = gfx::RedOf(background);
    const auto blend = alpha == TAlpha::straight ? Blend : BlendPremultiplied;
    for (int32_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        const unsigned a = bgra[3];
        // An opaque pixel is copied as is, which gives the same result as blending it.
        if (a == 255) {
            bgr[0] = bgra[0];
            bgr[1] = bgra[1];
            bgr[2] = bgra[2];
            continue;
        }
        bgr[0] = blend(bgra[0], blue, a);
        bgr[1] = blend(bgra[1], green, a);
        bgr[2] = blend(bgra[2], red, a);
    }
}
