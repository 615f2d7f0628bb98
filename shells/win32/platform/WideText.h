#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// `text` in code page `codePage` (CP_UTF8, CP_ACP, ...) as the wide text the system's W functions
// take. Bytes that the code page does not map become the replacement character.
[[nodiscard]] std::wstring Widened(std::string_view text, UINT codePage);

// Wide text from the system as bytes in code page `codePage`. Characters that the code page
// lacks become its default character.
[[nodiscard]] std::string Narrowed(std::wstring_view text, UINT codePage);

// The program's command line as the user typed it, the program's name first, in UTF-8 as the
// program takes text and names. The C runtime's own arguments are in the Windows code page,
// which loses every letter outside it: a picture named in Greek on a Western system could not
// even be named.
[[nodiscard]] std::vector<std::string> Utf8CommandLine();

} // namespace platform
