#pragma once

#include "platform/PictureLoader.h"
#include "show/readers/CodedSize.h"

#include <optional>

// The largest canvas that a picture composed of others declares in a HEIF file: a grid of tiles
// or an overlay of pictures, whose description (kept as the item's data, not in a box) gives the
// size of the canvas the parts are drawn on. libheif allocates that canvas before any part is
// decoded and holds it only to its bound on the sides, so the reader weighs it beforehand.
//
// Nothing when the file has no such picture. Throws platform::TPictureError when the file's
// boxes that locate the descriptions cannot be read.
[[nodiscard]] std::optional<TCodedSize> LargestHeifCanvas(const platform::PictureSource& source);
