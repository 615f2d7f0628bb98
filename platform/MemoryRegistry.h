#pragma once

#include "platform/Registry.h"

#include <map>

namespace platform {

// An in-memory registry for tests.
class MemoryRegistry final : public Registry {
public:
    // Creates the key if needed; an empty value name sets the default value.
    void SetValue(std::string_view keyPath, std::string_view valueName, std::string_view value);
    void CreateKey(std::string_view keyPath);

    [[nodiscard]] bool KeyExists(std::string_view keyPath) const override;
    [[nodiscard]] std::optional<std::string> ReadValue(std::string_view keyPath,
                                                       std::string_view valueName) const override;

private:
    // Normalized key path -> folded value name -> value.
    std::map<std::string, std::map<std::string, std::string>> keys_;
};

} // namespace platform
