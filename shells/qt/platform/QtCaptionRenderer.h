#pragma once

#include "platform/CaptionRenderer.h"

class QFont;

namespace platform {

// Caption text through Qt's font engine. Needs a QGuiApplication (the offscreen platform will
// do). A face the machine lacks is replaced by the desktop's general sans-serif font.
class QtCaptionRenderer final : public CaptionRenderer {
public:
    // Point sizes become pixels at the primary screen's resolution, or 96 dots per inch when
    // there is no screen.
    QtCaptionRenderer();

    [[nodiscard]] TextExtent Measure(std::string_view text, const Font& font) const override;
    void Draw(gfx::Bitmap& target, gfx::Point at, std::string_view text,
              const Font& font) const override;

private:
    [[nodiscard]] QFont ToQFont(const Font& font) const;

    int32_t dotsPerInch_;
};

} // namespace platform
