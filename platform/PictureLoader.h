#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Any picture that cannot be shown: unreadable, corrupt, of an unknown format, or larger than
// the limits below. Callers treat all of these alike, so one type is enough.
class TPictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The largest picture any reader agrees to decode. A header is checked against these before a
// pixel buffer is allocated, so a few bytes announcing a giant picture cannot exhaust memory.
struct PictureLimits {
    int64_t maxSide = 20000;
    int64_t maxPixels = 400'000'000;
};

// Throws TPictureError unless a picture of width x height is non-empty and within `limits`.
inline void CheckPictureSize(int64_t width, int64_t height, const PictureLimits& limits = {})
{
    if (width <= 0 || height <= 0)
        throw TPictureError("the picture has no pixels");
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels)
        throw TPictureError("the picture is too large: " + std::to_string(width) + " x " +
                            std::to_string(height));
}

// Reads the picture formats that have no reader of their own in the show engine (Windows
// bitmaps, icons and whatever else the platform knows).
class PictureLoader {
public:
    virtual ~PictureLoader() = default;

    // Reads `file` as the format that `extension` names (".BMP", "ico", any case, with or without
    // the dot) and draws it onto a bitmap of its own size filled with `background`, so that
    // transparent and half-transparent parts show that colour. Windows bitmaps are the exception:
    // they are opaque, as the platform draws them, and an alpha channel in one is ignored.
    // An unknown extension, an unreadable file or a picture over the limits throws
    // TPictureError.
    [[nodiscard]] virtual gfx::Bitmap Load(const std::filesystem::path& file,
                                           std::string_view extension,
                                           gfx::ColorRef background) const = 0;
};

} // namespace platform
