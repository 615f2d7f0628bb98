#pragma once

#include "platform/PictureLoader.h"
#include "show/readers/CodedSize.h"

#include <optional>

// Reads what a HEIF file says of its pictures made from others, before libheif decodes any of
// them, where libheif would otherwise trust it:
// - Every part such a picture is made from (a grid's tiles, an overlay's layers, the picture an
//   identity item shows) must be a picture. libheif 1.15 stops the whole program on an assertion
//   when it comes to decode a part that is not.
// - A grid of tiles or an overlay of pictures is drawn on a canvas of the size its description
//   (kept as the item's data, not in a box) gives. libheif allocates that canvas before any part
//   is decoded and holds it only to its bound on the sides, so the reader weighs it beforehand.
//
// Returns the largest such canvas, or nothing when the file has no grid or overlay. Throws
// platform::TPictureError when a part is no picture, or when the boxes that describe the pictures
// cannot be read.
[[nodiscard]] std::optional<TCodedSize> ReadHeifComposition(const platform::PictureSource& source);
