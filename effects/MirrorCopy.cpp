/*
 * Turns the clipped source over by swapping the destination's two edges on each mirrored axis, so
 * StretchCopy receives a negative width or height.
 */
#include "effects/MirrorCopy.h"

#include "platform/gfx/Raster.h"

void MirrorCopy(gfx::Bitmap& target, const gfx::Rect& dest, const gfx::Bitmap& picture,
                const gfx::Rect& source, bool mirrorLeftRight, bool mirrorTopBottom)
{
    const gfx::Rect clippedSource = source.Intersected(picture.Bounds());
    int32_t left = dest.left;
    int32_t right = dest.right;
    int32_t top = dest.top;
    int32_t bottom = dest.bottom;
    if (mirrorLeftRight) {
        // Destination x 10..20 gives left 21, right 9, width -12.
        left = dest.right + 1;
        right = dest.left - 1;
    }
    if (mirrorTopBottom) {
        top = dest.bottom + 1;
        bottom = dest.top - 1;
    }
    gfx::StretchCopy(target, left, top, right - left, bottom - top, picture, clippedSource);
}
