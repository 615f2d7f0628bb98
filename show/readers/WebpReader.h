#pragma once

#include "platform/PictureLoader.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

#include <cstdint>
#include <vector>

// Reads a WebP picture (its still image; an animation is refused), drawn onto `background` so
// that transparent parts show that colour. Opening reads and checks the header only. The decoder
// can shrink while it decodes, averaging the area each output pixel covers, so a picture that
// will be shown smaller is never held at full size. Two kinds are held whole all the same,
// within the limits' memory: a lossless picture, which its decoder keeps whole, and a lossy one
// with transparency, which is decoded at full size and averaged here (Decode says why).
//
// Every failure (unreadable, corrupt, truncated, too large for the limits' size or memory)
// throws platform::TPictureError. Bytes in memory must stay alive until the reader is gone.
class TWebpReader {
public:
    TWebpReader(const platform::PictureSource& source, gfx::ColorRef background,
                const platform::PictureLimits& limits = {});

    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }

    // The picture at width x height (its own size, or smaller).
    [[nodiscard]] gfx::Bitmap Decode(int32_t width, int32_t height) const;
    [[nodiscard]] gfx::Bitmap Decode() const { return Decode(width_, height_); }

private:
    std::vector<uint8_t> fileBytes_;
    std::span<const uint8_t> bytes_;
    gfx::ColorRef background_ = 0;
    platform::PictureLimits limits_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool lossless_ = false;
    bool alpha_ = false;
};
