#pragma once

#include "platform/gfx/Bitmap.h"

#include <cstdint>
#include <functional>

// Scales a bitmap to width x height by area averaging: each target pixel is the mean of the
// source area it covers, every source pixel weighted by how much of it lies inside. Shrinking
// therefore keeps fine detail as an even tone instead of the moiré that sampling gives;
// enlarging blends neighbours only along the borders between source pixels.
// A plain colour stays exactly that colour. An empty target size gives an empty bitmap; an
// empty source with a non-empty target size throws std::invalid_argument.
[[nodiscard]] gfx::Bitmap Resample(const gfx::Bitmap& source, int32_t width, int32_t height);

// Hands out a picture's rows top to bottom, one per call: a pointer to the next row's pixels,
// blue-green-red, valid until the next call.
using TSourceRows = std::function<const uint8_t*()>;

// The same averaging over a picture that arrives row by row, such as one a decoder produces: it
// holds two rows of the source at a time, never the whole, so a decoder can shrink a large
// picture without it ever existing at full size. Each source row is asked for exactly once, in
// order; all of them are asked for unless the target size is empty.
[[nodiscard]] gfx::Bitmap ResampleRows(int32_t sourceWidth, int32_t sourceHeight, const TSourceRows& source,
                                       int32_t width, int32_t height);
