#pragma once

#include "platform/CaptionRenderer.h"

namespace platform {

// Caption text through GDI, with the system's font mapper: a face the machine lacks is replaced
// by the closest one it has. Glyphs are smoothed in grey levels, so that they blend into the
// picture beneath in any colour.
class Win32CaptionRenderer final : public CaptionRenderer {
public:
    // Point sizes become pixels at the screen's resolution, or 96 dots per inch when the system
    // tells none.
    Win32CaptionRenderer();

    [[nodiscard]] TextExtent Measure(std::string_view text, const Font& font) const override;
    void Draw(gfx::Bitmap& target, gfx::Point at, std::string_view text,
              const Font& font) const override;

private:
    int32_t dotsPerInch_;
};

} // namespace platform
