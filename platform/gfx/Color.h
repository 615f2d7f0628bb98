#pragma once

#include <cstdint>

namespace gfx {

// A colour as the settings file stores it: red in the low byte, then green, then blue; the top
// byte is ignored.
using ColorRef = uint32_t;

[[nodiscard]] constexpr uint8_t RedOf(ColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
[[nodiscard]] constexpr uint8_t GreenOf(ColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
[[nodiscard]] constexpr uint8_t BlueOf(ColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
[[nodiscard]] constexpr ColorRef MakeColor(uint8_t red, uint8_t green, uint8_t blue)
{
    return static_cast<ColorRef>(red) | (static_cast<ColorRef>(green) << 8) |
           (static_cast<ColorRef>(blue) << 16);
}

} // namespace gfx
