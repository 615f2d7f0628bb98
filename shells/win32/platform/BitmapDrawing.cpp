/*
 * Copies a rectangle of an in-memory bitmap straight to a device context with SetDIBitsToDevice,
 * with no conversion of its pixels.
 */
#include "shells/win32/platform/BitmapDrawing.h"

namespace platform {

void DrawBitmapPart(HDC context, gfx::Point at, const gfx::Bitmap& image, const gfx::Rect& part)
{
    BITMAPINFO description{};
    description.bmiHeader.biSize = sizeof description.bmiHeader;
    // The full image width keeps each row's stride equal to the bitmap's padded rows, while
    // part.left picks the first column to draw.
    description.bmiHeader.biWidth = image.Width();
    description.bmiHeader.biHeight = -part.Height();
    description.bmiHeader.biPlanes = 1;
    description.bmiHeader.biBitCount = 8 * gfx::Bitmap::kBytesPerPixel;
    description.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(context, at.x, at.y, static_cast<DWORD>(part.Width()), static_cast<DWORD>(part.Height()),
                        part.left, 0, 0, static_cast<UINT>(part.Height()), image.Row(part.top), &description,
                        DIB_RGB_COLORS);
}

} // namespace platform
