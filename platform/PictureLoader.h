#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// Any picture that cannot be shown: unreadable, corrupt, of an unknown format, or larger than
// the limits below. Callers treat all of these alike, so one type is enough.
class TPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a reader takes a picture from: a file, or a file's whole content already in memory. An
// encrypted picture is decoded from memory, so that no plain copy of it ever reaches the disk.
using PictureSource = std::variant<std::filesystem::path, std::span<const uint8_t>>;

// The largest picture any reader agrees to decode. A header is checked against these before a
// pixel buffer is allocated, so a few bytes announcing a giant picture cannot exhaust memory.
struct PictureLimits {
    int64_t maxSide = 20000;
    int64_t maxPixels = 400'000'000;
    // The most memory that reading one picture may hold at any moment, every copy of its pixels
    // counted: the decoder's own buffers, the decoded image, conversions and the 24-bit bitmap.
    // A caller that keeps a further copy beside the result (the picture fitted to the screen)
    // lowers it by that copy's size. Without a bound, a small file that decodes to a giant
    // picture would take the whole machine.
    int64_t maxBytes = int64_t{256} << 20;
    // Asked now and then by a reader that can stop part-way (between rows or scans): false gives
    // the reading up. The caller's way to stop a decode it no longer wants, or one that has
    // taken too long; empty when nothing ever stops it.
    std::function<bool()> keepReading = {};
};

// Throws TPictureError when `limits` say the reading is to stop.
inline void CheckReadingGoesOn(const PictureLimits& limits)
{
    if (limits.keepReading && !limits.keepReading())
        throw TPictureError("the reading was given up");
}

// Throws TPictureError unless a picture of width x height is non-empty and within `limits`.
inline void CheckPictureSize(int64_t width, int64_t height, const PictureLimits& limits = {})
{
    if (width <= 0 || height <= 0)
        throw TPictureError("the picture has no pixels");
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        throw TPictureError("the picture is too large: " + std::to_string(width) + " x " +
                            std::to_string(height));
}

// The bytes of a 24-bit bitmap of width x height, its rows padded to 4 bytes as gfx::Bitmap
// keeps them. For sizes that CheckPictureSize allows.
[[nodiscard]] inline int64_t BitmapBytes(int64_t width, int64_t height)
{
    return (width * 3 + 3) / 4 * 4 * height;
}

// Throws TPictureError unless holding `bytes` at once stays within `limits`.
inline void CheckPictureMemory(int64_t bytes, const PictureLimits& limits)
{
    if (bytes > limits.maxBytes)
        throw TPictureError("the picture needs too much memory: " + std::to_string(bytes >> 20) + " MB");
}

// Reads the picture formats that have no reader of their own in the show engine (Windows
// bitmaps, icons and whatever else the platform knows).
class PictureLoader {
public:
    virtual ~PictureLoader() = default;

    // Reads `source` as the format that `extension` names (".BMP", "ico", any case, with or
    // without the dot) and draws it onto a bitmap of its own size filled with `background`, so
    // that transparent and half-transparent parts show that colour. Windows bitmaps are the
    // exception: they are opaque, as the platform draws them, and an alpha channel in one is
    // ignored. An unknown extension, an unreadable source or a picture over `limits` throws
    // TPictureError.
    [[nodiscard]] virtual gfx::Bitmap Load(const PictureSource& source, std::string_view extension,
                                           gfx::ColorRef background, const PictureLimits& limits) const = 0;
};

} // namespace platform
