#pragma once

#include "effects/StyleRegistry.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Region.h"

#include <cstdint>

// The region styles built from a few geometric shapes, from combs of thin bands or from thousands
// of random rectangles. Each family registers its styles as region recipes: the frame's tail
// draws NewFrame through the region.

// Rounded sweeps and irises (rounded rectangles) and the triangle wipes.
void AddRoundStyles(TStyleRegistry& registry);
// The combs: bands 5 pixels thick, 10 pixels apart, wiping in from the picture's edges.
void AddCombStyles(TStyleRegistry& registry);
// Ragged and crumbling wipes and random blocks: styles 65-68, 76-79, 100-109 (ragged), 123-126
// (crumbling) and 127 (blocks).
void AddRaggedStyles(TStyleRegistry& registry);

// The triangle through three points, filled by the non-zero winding rule.
[[nodiscard]] gfx::Region TriangleRegion(gfx::Point a, gfx::Point b, gfx::Point c);

// How the bands of one comb move in. "Far" is the right edge for horizontal bands and the bottom
// edge for vertical ones; "near" is the left or top edge. The first comb holds the bands at
// offsets 0, 10, 20, ...; the second comb the bands in between, at 5, 15, 25, ...
// The values are the mode numbers of the style table.
enum TCombMode : uint8_t {
    cmNone = 0,         // no bands on this axis
    cmFarThenFar = 1,   // first comb from the far edge, then the second from the far edge
    cmNearThenNear = 2, // first comb from the near edge, then the second from the near edge
    cmBothAtOnce = 3,   // first comb from the far edge, second from the near edge, together
    cmNearThenFar = 4,  // first comb from the near edge, then the second from the far edge
    cmFarThenNear = 5,  // first comb from the far edge, then the second from the near edge
};

// One comb of horizontal bands (extent hExt, 0..2W) and one of vertical bands (extent vExt,
// 0..2H) over a W x H picture. Up to an extent of W (H) the first comb fills; beyond it the first
// comb is full and the second comb fills, except in cmBothAtOnce, which fills both at once and is
// only used with extents up to the picture size. A first-comb band that comes within `lead` of
// its full length is drawn full.
[[nodiscard]] gfx::Region CombRegion(int32_t hExt, int32_t vExt, int32_t W, int32_t H, int32_t lead,
                                     TCombMode hMode, TCombMode vMode);

// How one part of a ragged or crumbling wipe moves along its axis: x for the horizontal part,
// y for the vertical part. The numbers are the ones the style tables are written in.
enum class TWipeMode : int32_t {
    None = 0,           // the part is skipped
    FromEnd = 1,        // from the right (bottom) edge
    FromStart = 2,      // from the left (top) edge
    OutFromCentre = 3,  // outward from the centre line
    InFromBothEnds = 4, // in from both edges toward the centre
};

// A wipe made of strips 5 pixels across whose ends are jittered at random. hExt and vExt are how
// far the horizontal and vertical parts have come (X and Y). Draws two random numbers for every
// jittered strip end, in strip order, horizontal part first.
[[nodiscard]] gfx::Region RaggedRegion(int32_t hExt, int32_t vExt, int32_t W, int32_t H, TWipeMode hMode,
                                       TWipeMode vMode);

// A straight wipe with square particles scattered ahead of its edge, thinning out with distance.
// A part moves from its end edge in mode FromEnd and from its start edge in any other mode. Draws
// one random number for every possible particle of every row, taken or not.
[[nodiscard]] gfx::Region CrumbleRegion(int32_t hExt, int32_t vExt, int32_t W, int32_t H, TWipeMode hMode,
                                        TWipeMode vMode);

// Squares on a grid, each picked with a chance of P percent; grid step and squares grow with P.
// Draws one random number per grid point, column by column.
[[nodiscard]] gfx::Region BlockRegion(int32_t W, int32_t H, int32_t P);
