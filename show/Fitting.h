#pragma once

#include "platform/gfx/Rect.h"

#include <cstdint>
#include <optional>

// Fitting one size into another while keeping its aspect ratio: the rectangle the painting shows
// a stretched image in, and the size composition and the JPEG reader scale a picture to.

struct TPictureSize {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const TPictureSize&, const TPictureSize&) = default;
};

// The largest rectangle with the source's aspect ratio that fits inside the target, centred in
// it. A source without area has no aspect ratio and gives an empty rectangle at the centre.
[[nodiscard]] gfx::Rect FitRect(const gfx::Rect& source, const gfx::Rect& target);

// The size that fitting a picture into a screen gives, keeping its aspect ratio, or nullopt when
// the picture stays as it is: it already fits and `enlarge` is clear, or the picture or the
// screen has no area. The free side is truncated, so 1200 x 900 on 1920 x 1080 gives
// 1439 x 1080 (Fitting.cpp says why).
[[nodiscard]] std::optional<TPictureSize> FittedPictureSize(TPictureSize picture, TPictureSize screen,
                                                            bool enlarge);
