#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace platform {

// `text` in code page `codePage` (CP_UTF8, CP_ACP, ...) as the wide text the system's W functions
// take. Bytes that the code page does not map become the replacement character.
[[nodiscard]] std::wstring Widened(std::string_view text, UINT codePage);

// Wide text from the system as bytes in code page `codePage`. Characters that the code page
// lacks become its default character.
[[nodiscard]] std::string Narrowed(std::wstring_view text, UINT codePage);

} // namespace platform
