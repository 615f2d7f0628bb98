#pragma once

#include "platform/gfx/Bitmap.h"

#include <cstdint>

// Scales a bitmap to width x height by area averaging: each target pixel is the mean of the
// source area it covers, every source pixel weighted by how much of it lies inside. Shrinking
// therefore keeps fine detail as an even tone instead of the moiré that sampling gives;
// enlarging blends neighbours only along the borders between source pixels.
// A plain colour stays exactly that colour. An empty target size gives an empty bitmap; an
// empty source with a non-empty target size throws std::invalid_argument.
[[nodiscard]] gfx::Bitmap Resample(const gfx::Bitmap& source, int32_t width, int32_t height);
