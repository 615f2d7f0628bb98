#pragma once

#include "platform/PictureLoader.h"

namespace platform {

// The generic picture loader on the system's imaging components (WIC): Windows bitmaps in all
// their variants and icons everywhere; HEIC, HEIF and AVIF photos and JPEG XR pictures where the
// system has a codec for them. Each extension is read only by the codec of its own format, never
// by whichever codec claims the content. Usable from any thread.
class Win32PictureLoader final : public PictureLoader {
public:
    [[nodiscard]] gfx::Bitmap Load(const PictureSource& source, std::string_view extension,
                                   gfx::ColorRef background, const PictureLimits& limits) const override;
};

} // namespace platform
