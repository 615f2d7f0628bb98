#pragma once

#include <string>
#include <string_view>

namespace platform {

// Settings files keep the bytes the building tool wrote, in the Windows code page. Text is turned
// into UTF-8 only where it is shown: kept as it is when it already is valid UTF-8, otherwise
// read as Windows-1252.
[[nodiscard]] std::string ToDisplayText(std::string_view bytes);

[[nodiscard]] bool IsValidUtf8(std::string_view bytes);

} // namespace platform
