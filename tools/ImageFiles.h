#pragma once

#include "platform/gfx/Bitmap.h"

#include <QImage>

#include <optional>
#include <string>

// Picture files for the authors' tool. Reading takes any BMP or PNG; writing picks the format by
// the file's extension: ".bmp" writes a 24-bit Windows bitmap, ".png" a PNG. Failures throw
// std::runtime_error with a message that names the file.

[[nodiscard]] gfx::Bitmap ReadImageFile(const std::string& path);
void WriteImageFile(const std::string& path, const gfx::Bitmap& bitmap);

// The tool opens only regular files and links to them: opening a FIFO waits for a writer for
// good, and a device may never end. Returns why `path` is not one (it is missing, cannot be
// reached, or is a file of another kind), or nothing when it is one.
[[nodiscard]] std::optional<std::string> WhyNotARegularFile(const std::string& path);

// Conversions between Qt's images and the engine's bitmaps.
[[nodiscard]] gfx::Bitmap BitmapFromImage(const QImage& image);
[[nodiscard]] QImage ImageFromBitmap(const gfx::Bitmap& bitmap);
