#pragma once

#include "platform/gfx/Bitmap.h"

#include <QImage>

#include <string>

// Picture files for the authors' tool. Reading takes any BMP or PNG; writing picks the format by
// the file's extension: ".bmp" writes a 24-bit Windows bitmap, ".png" a PNG. Failures throw
// std::runtime_error with a message that names the file.

[[nodiscard]] gfx::Bitmap ReadImageFile(const std::string& path);
void WriteImageFile(const std::string& path, const gfx::Bitmap& bitmap);

// Conversions between Qt's images and the engine's bitmaps.
[[nodiscard]] gfx::Bitmap BitmapFromImage(const QImage& image);
[[nodiscard]] QImage ImageFromBitmap(const gfx::Bitmap& bitmap);
