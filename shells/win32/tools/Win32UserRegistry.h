#pragma once

#include "platform/Registry.h"
#include "shells/win32/platform/Win32Registry.h"

// The user's own part of the Windows registry (HKEY_CURRENT_USER), read as the saver reads it and
// written by the tool: the choices it sets there, such as the password, are the system's own
// settings, which the saver and the desktop's screensaver page read.
class TWin32UserRegistry final : public platform::WritableRegistry {
public:
    [[nodiscard]] bool KeyExists(std::string_view keyPath) const override { return reader_.KeyExists(keyPath); }
    [[nodiscard]] std::optional<std::string> ReadValue(std::string_view keyPath,
                                                       std::string_view valueName) const override
    {
        return reader_.ReadValue(keyPath, valueName);
    }
    // Text in the Windows code page, as the reader gives it back.
    void WriteValue(std::string_view keyPath, std::string_view valueName, std::string_view value) override;

private:
    platform::Win32Registry reader_;
};
