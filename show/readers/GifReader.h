#pragma once

#include "platform/PictureLoader.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

// Reads the first frame of a GIF picture, rendered onto a canvas of the file's logical screen
// size (enlarged if the frame reaches beyond it, as some encoders write).
//
// Transparent pixels of the frame, and the parts of the canvas it does not cover, are painted
// in `background`: the show passes its own background colour, so a transparent GIF looks the same
// as a transparent icon. The file's own background colour index is ignored, as browsers do.
//
// Every failure (unreadable, corrupt, truncated, too large for the limits' size or memory)
// throws platform::TPictureError.
[[nodiscard]] gfx::Bitmap ReadGif(const platform::PictureSource& source, gfx::ColorRef background,
                                  const platform::PictureLimits& limits = {});
