#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Rect.h"

// The scaled copy of the fold styles: rectangle `source` of `picture` onto rectangle `dest` of
// `target`, turned over left-right and/or top-bottom. The mirrored axis runs from one past the
// destination's far edge back to one before its near edge, so with the raster layer's rule for
// negative extents the strip comes out up to two pixels wider than `dest`, on its far side.
void MirrorCopy(gfx::Bitmap& target, const gfx::Rect& dest, const gfx::Bitmap& picture,
                const gfx::Rect& source, bool mirrorLeftRight, bool mirrorTopBottom);
