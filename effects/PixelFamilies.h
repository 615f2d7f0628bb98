#pragma once

#include "effects/StyleRegistry.h"
#include "platform/gfx/Bitmap.h"

#include <cstdint>

// The styles whose frames are built pixel by pixel: the cross-fade and the corner rotations.

// Sets the display to the blend of OldFrame and NewFrame at P percent: every byte becomes
// o * (100 - P) div 100 + n * P div 100, whatever the display held. `oldFrame` may be the display
// itself. P outside 0..100 is held to that range. Only the area all three bitmaps share is set.
void BlendFrames(gfx::Bitmap& display, const gfx::Bitmap& oldFrame, const gfx::Bitmap& newFrame, int32_t P);

// Every display pixel (x, y) takes NewFrame's pixel at (x, y) turned by angle a (radians) about
// (cx, cy), rounded to the nearest pixel with ties to even; where that falls outside the picture
// the display keeps what it holds.
void RotateFrame(gfx::Bitmap& display, const gfx::Bitmap& newFrame, int32_t cx, int32_t cy, long double a);

// Registers style 118.
void AddCrossFadeStyles(TStyleRegistry& registry);
// Registers styles 119-122, the rotations about the four corners.
void AddRotationStyles(TStyleRegistry& registry);
