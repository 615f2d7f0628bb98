#pragma once

#include "platform/Registry.h"
#include "platform/ini/IniFile.h"

namespace platform {

// The Linux store of the registry: one INI file, one section per key path, one line per value;
// the default value is stored under the name "@".
//
//   [Software\Morvance\Ocean]
//   @=/opt/screensaver-builder
class IniRegistry final : public WritableRegistry {
public:
    explicit IniRegistry(const std::string& storePath);

    // registry.ini in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config) under
    // "imagesaver".
    [[nodiscard]] static std::string DefaultStorePath();

    [[nodiscard]] bool KeyExists(std::string_view keyPath) const override;
    [[nodiscard]] std::optional<std::string> ReadValue(std::string_view keyPath,
                                                       std::string_view valueName) const override;

    // Sets a value, creating its key and the store's folder as needed, and saves the store at
    // once. Throws std::system_error or std::filesystem::filesystem_error when it cannot.
    void WriteValue(std::string_view keyPath, std::string_view valueName, std::string_view value) override;

private:
    IniFile store_;
};

} // namespace platform
