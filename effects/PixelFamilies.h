#pragma once

#include "effects/StyleRegistry.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Region.h"

#include <cstdint>

// The styles whose frames are built pixel by pixel or from regions of thousands of random
// rectangles: ragged and crumbling wipes, random blocks, the cross-fade and the corner rotations.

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

// Blends NewFrame into the display, which holds OldFrame, at P percent: every byte becomes
// d * (100 - P) div 100 + n * P div 100. P outside 0..100 is held to that range.
void BlendFrames(gfx::Bitmap& display, const gfx::Bitmap& newFrame, int32_t P);

// Every display pixel (x, y) takes NewFrame's pixel at (x, y) turned by angle a (radians) about
// (cx, cy), rounded to the nearest pixel with ties to even; where that falls outside the picture
// the display keeps what it holds.
void RotateFrame(gfx::Bitmap& display, const gfx::Bitmap& newFrame, int32_t cx, int32_t cy, long double a);

// Registers styles 65-68, 76-79, 100-109 (ragged), 123-126 (crumbling) and 127 (blocks).
void AddRaggedStyles(TStyleRegistry& registry);
// Registers style 118 (cross-fade) and 119-122 (rotations about the corners).
void AddBlendRotateStyles(TStyleRegistry& registry);
