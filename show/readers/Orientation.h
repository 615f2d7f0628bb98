#pragma once

#include "platform/gfx/Bitmap.h"

#include <cstdint>
#include <span>

// How a camera says its picture is to be turned before it is shown, as the EXIF orientation tag
// numbers it: 1 upright as stored, 2 mirrored left to right, 3 turned half round, 4 mirrored top
// to bottom, 5 mirrored along the main diagonal, 6 to be turned a quarter clockwise, 7 mirrored
// along the other diagonal, 8 to be turned a quarter anticlockwise.
using TOrientation = int;
constexpr TOrientation kUpright = 1;

// Whether a JPEG APP1 segment's payload is an EXIF block (and not, say, an XMP packet).
[[nodiscard]] bool IsExifBlock(std::span<const uint8_t> app1);

// The orientation that the EXIF block of a JPEG APP1 segment (its payload, from "Exif\0\0" on)
// gives. A block without the tag, or one that cannot be read or holds a value outside 1 to 8,
// gives kUpright: a damaged block must never cost the picture itself.
[[nodiscard]] TOrientation OrientationFromExif(std::span<const uint8_t> app1);

// Whether showing a picture of this orientation swaps its width and height.
[[nodiscard]] bool SwapsSides(TOrientation orientation);

// The picture as the orientation asks it to be shown. kUpright (and any value outside 1 to 8)
// returns the bitmap as it is.
[[nodiscard]] gfx::Bitmap Upright(gfx::Bitmap stored, TOrientation orientation);
