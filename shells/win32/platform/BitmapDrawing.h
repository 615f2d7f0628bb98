#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

#include <windows.h>

namespace platform {

// Draws the part `part` of `image` (inside its bounds) on `context` with its top left corner at
// `at`. A bitmap's rows are a top-down DIB's rows (three bytes a pixel, blue first, each row
// padded to 4 bytes), so the pixels go to the device as they are; only the rows of `part` are
// described, which leaves no question of where a bottom-up DIB would start.
void DrawBitmapPart(HDC context, gfx::Point at, const gfx::Bitmap& image, const gfx::Rect& part);

} // namespace platform
