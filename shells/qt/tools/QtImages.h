#pragma once

#include "platform/gfx/Bitmap.h"

#include <QImage>

// Conversions between Qt's images and the engine's bitmaps.
[[nodiscard]] gfx::Bitmap BitmapFromImage(const QImage& image);
[[nodiscard]] QImage ImageFromBitmap(const gfx::Bitmap& bitmap);
