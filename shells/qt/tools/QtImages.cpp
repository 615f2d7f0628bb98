#include "shells/qt/tools/QtImages.h"

#include <cstring>

gfx::Bitmap BitmapFromImage(const QImage& image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_BGR888);
    gfx::Bitmap bitmap(pixels.width(), pixels.height());
    const size_t rowBytes = static_cast<size_t>(pixels.width()) * gfx::Bitmap::kBytesPerPixel;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(bitmap.Row(y), pixels.constScanLine(y), rowBytes);
    return bitmap;
}

QImage ImageFromBitmap(const gfx::Bitmap& bitmap)
{
    // Both keep blue, green, red with rows padded to 4 bytes, so Qt can read our rows in place;
    // copy() detaches the image from the bitmap's memory.
    return QImage(bitmap.Data(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_BGR888)
        .copy();
}
