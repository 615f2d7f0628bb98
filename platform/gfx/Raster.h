#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Region.h"

namespace gfx {

// The raster operations of the show engine. Every operation clips to the target bitmap; source
// rectangles are clipped to the source. Nothing here allocates per pixel. Rows are moved with
// memcpy, so a target and a source must be different bitmaps.

// Fills `area` (clipped to the target) with one colour.
void Fill(Bitmap& target, const Rect& area, ColorRef color);

// Copies the whole source onto the target with its top-left corner at `at`, pixel for pixel.
void Draw(Bitmap& target, Point at, const Bitmap& source);
// Draw at (0, 0).
void DrawWhole(Bitmap& target, const Bitmap& source);

// Copies rectangle `source_rect` of the source onto rectangle `dest` of the target, each axis
// scaled on its own by nearest-neighbour sampling (pixels repeated or dropped, never averaged).
// Parts of `dest` outside the target are clipped; an empty `dest` or `source_rect` draws nothing.
void CopyScaled(Bitmap& target, const Rect& dest, const Bitmap& source, const Rect& source_rect);

// Nearest-neighbour copy of `source_rect` to the destination with origin (x, y) and signed
// extents (width, height); a negative extent runs that axis mirrored, leftward (upward) from
// the origin. The exact pixels a negative extent covers are documented in Raster.cpp.
void StretchCopy(Bitmap& target, int32_t x, int32_t y, int32_t width, int32_t height,
                 const Bitmap& source, const Rect& source_rect);

// Draws `tile` at (area.left + tileWidth * c, area.top + tileHeight * r) for every row r from 0
// to area height div tileHeight and every column c from 0 to area width div tileWidth, both
// bounds included. Tiles are clipped only to the target, not to `area`.
void TileDraw(Bitmap& target, const Rect& area, const Bitmap& tile);

// DrawWhole restricted to the pixels inside `clip`.
void DrawClipped(Bitmap& target, const Bitmap& source, const Region& clip);

} // namespace gfx
