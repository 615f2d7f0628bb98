#pragma once

#include "platform/PictureLoader.h"

namespace platform {

// The generic picture loader on Qt's image readers: Windows bitmaps in all their variants,
// icons and the other formats the saver promises that Qt reads (PNG, JPEG, GIF, WebP, TIFF),
// and nothing else, whatever other image plugins are installed. Works without a display.
class QtPictureLoader final : public PictureLoader {
public:
    [[nodiscard]] gfx::Bitmap Load(const PictureSource& source, std::string_view extension,
                                   gfx::ColorRef background, const PictureLimits& limits) const override;
};

} // namespace platform
