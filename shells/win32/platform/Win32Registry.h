#pragma once

#include "platform/Registry.h"

namespace platform {

// The per-user values in the Windows registry, under HKEY_CURRENT_USER. Keys are only opened for
// reading, never created. Text comes back in the Windows code page, as the program's paths and
// settings files hold it; a value of the expandable kind has its %VARIABLES% expanded, as a
// folder written that way is meant, and a number reads as its decimal digits.
class Win32Registry final : public Registry {
public:
    [[nodiscard]] bool KeyExists(std::string_view keyPath) const override;
    [[nodiscard]] std::optional<std::string> ReadValue(std::string_view keyPath,
                                                       std::string_view valueName) const override;
};

} // namespace platform
