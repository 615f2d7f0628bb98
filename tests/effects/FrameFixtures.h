#pragma once

// Small bitmaps in which every pixel encodes its own position and the picture it belongs to, so
// a frame that shows a wrong source pixel, or an old pixel where a new one belongs, is caught and
// can be told apart in a failure message.

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Rect.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace fixtures {

enum class Picture : uint8_t { Old = 0x10, New = 0x20 };

// Blue = x, green = y, red = the picture's tag; pictures up to 256 pixels a side.
inline gfx::Bitmap CoordinatePicture(int32_t width, int32_t height, Picture picture)
{
    gfx::Bitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>(x);
            row[3 * x + 1] = static_cast<uint8_t>(y);
            row[3 * x + 2] = static_cast<uint8_t>(picture);
        }
    }
    return bitmap;
}

inline std::string DescribePixel(const gfx::Bitmap& bitmap, int32_t x, int32_t y)
{
    const uint8_t* p = bitmap.Row(y) + 3 * x;
    std::ostringstream out;
    const char* name = p[2] == static_cast<uint8_t>(Picture::New)   ? "new"
                       : p[2] == static_cast<uint8_t>(Picture::Old) ? "old"
                                                                    : "?";
    out << name << "(" << int(p[0]) << "," << int(p[1]) << ")";
    return out.str();
}

// Empty when the two bitmaps are equal, else the first differing pixel, described.
inline std::string FirstDifference(const gfx::Bitmap& actual, const gfx::Bitmap& expected)
{
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return "sizes differ";
    for (int32_t y = 0; y < actual.Height(); ++y) {
        for (int32_t x = 0; x < actual.Width(); ++x) {
            if (actual.PixelAt(x, y) != expected.PixelAt(x, y)) {
                std::ostringstream out;
                out << "at (" << x << ", " << y << ") got " << DescribePixel(actual, x, y) << ", want "
                    << DescribePixel(expected, x, y);
                return out.str();
            }
        }
    }
    return {};
}

// A per-pixel nearest-neighbour copy written straight from the definition: destination pixel i
// along an axis, counted from the origin, shows source pixel start + i * length div |extent|; a
// negative extent runs backwards from the origin, covering origin + extent + 1 .. origin. The
// source is first cut to the picture.
inline void ReferenceStretch(gfx::Bitmap& target, int64_t x, int64_t y, int64_t width, int64_t height,
                             const gfx::Bitmap& source, gfx::Rect from)
{
    from.Intersect(source.Bounds());
    if (width == 0 || height == 0 || from.IsEmpty())
        return;
    const int64_t w = width < 0 ? -width : width;
    const int64_t h = height < 0 ? -height : height;
    for (int64_t j = 0; j < h; ++j) {
        const int64_t ty = height > 0 ? y + j : y - j;
        if (ty < 0 || ty >= target.Height())
            continue;
        const int64_t sy = from.top + j * from.Height() / h;
        for (int64_t i = 0; i < w; ++i) {
            const int64_t tx = width > 0 ? x + i : x - i;
            if (tx < 0 || tx >= target.Width())
                continue;
            const int64_t sx = from.left + i * from.Width() / w;
            target.SetPixel(static_cast<int32_t>(tx), static_cast<int32_t>(ty),
                            source.PixelAt(static_cast<int32_t>(sx), static_cast<int32_t>(sy)));
        }
    }
}

inline void ReferenceCopy(gfx::Bitmap& target, const gfx::Rect& dest, const gfx::Bitmap& source,
                          const gfx::Rect& from)
{
    if (dest.IsEmpty())
        return;
    ReferenceStretch(target, dest.left, dest.top, dest.Width(), dest.Height(), source, from);
}

} // namespace fixtures
