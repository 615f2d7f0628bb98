#pragma once

// Running one region style for one frame, and looking at the result row by row or column by
// column inside the picture.

#include "effects/FrameQuantities.h"
#include "effects/StyleRegistry.h"
#include "platform/gfx/Raster.h"
#include "platform/gfx/Region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <variant>
#include <vector>

namespace regions {

inline gfx::Region StyleRegion(const TStyleRegistry& registry, int style, int32_t width, int32_t height,
                               int32_t progress, int32_t step = 4)
{
    const TStyleRecipe& recipe = registry.Find(style);
    if (!std::holds_alternative<TRegionRecipe>(recipe)) {
        ADD_FAILURE() << "style " << style << " has no region recipe";
        return {};
    }
    return std::get<TRegionRecipe>(recipe)(ComputeFrameQuantities(width, height, progress, step));
}

inline gfx::Region Picture(int32_t width, int32_t height)
{
    return gfx::Region::FromRect({0, 0, width, height});
}

// The boxes of `region` inside `area`, which is usually one row or one column of the picture.
inline std::vector<gfx::Rect> BoxesWithin(const gfx::Region& region, const gfx::Rect& area)
{
    const gfx::Region within = region.Intersected(gfx::Region::FromRect(area));
    return {within.Boxes().begin(), within.Boxes().end()};
}

// The frame the tail composes in region mode: the old picture, with the new one drawn through the
// region unless Progress is 0 (nothing more) or 100 (the new picture whole).
inline gfx::Bitmap ComposeRegionFrame(const gfx::Bitmap& oldFrame, const gfx::Bitmap& newFrame,
                                      const gfx::Region& region, int32_t progress)
{
    gfx::Bitmap display(oldFrame.Width(), oldFrame.Height());
    gfx::DrawWhole(display, oldFrame);
    if (progress == 100)
        gfx::DrawWhole(display, newFrame);
    else if (progress > 0)
        gfx::DrawClipped(display, newFrame, region);
    return display;
}

} // namespace regions
