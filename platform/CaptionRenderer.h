#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Point.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A text font as the settings describe it. The size is in points; the renderer turns it into
// pixels at the screen's resolution.
struct Font {
    std::string face = "MS Sans Serif";
    int32_t size = 8;
    gfx::ColorRef color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    friend bool operator==(const Font&, const Font&) = default;
};

struct TextExtent {
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const TextExtent&, const TextExtent&) = default;
};

// Draws caption text. Texts are UTF-8 and always one line: line breaks are shown as spaces.
class CaptionRenderer {
public:
    virtual ~CaptionRenderer() = default;

    // The width the text advances and the height of one line of `font`.
    [[nodiscard]] virtual TextExtent Measure(std::string_view text, const Font& font) const = 0;

    // Writes the text with its line's top-left corner at `at`, antialiased, straight over the
    // pixels already there (no background box). Parts outside the bitmap are clipped.
    virtual void Draw(gfx::Bitmap& target, gfx::Point at, std::string_view text,
                      const Font& font) const = 0;
};

} // namespace platform
