#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The per-user registry values the saver reads: the building tool's install folder and whether
// the desktop asks for a password. Keys are paths such as "\Software\Morvance\Ocean"; a value's
// name is empty for the key's default value.
class Registry {
public:
    virtual ~Registry() = default;

    // Whether the key exists; opening never creates it.
    [[nodiscard]] virtual bool KeyExists(std::string_view keyPath) const = 0;
    // The value's text, or nothing when the key or the value does not exist.
    [[nodiscard]] virtual std::optional<std::string> ReadValue(std::string_view keyPath,
                                                               std::string_view valueName) const = 0;
};

// A registry whose values the user's tools may also set.
class WritableRegistry : public Registry {
public:
    // Sets a value as text, creating its key as needed, and keeps it at once. Throws
    // std::system_error (or std::filesystem::filesystem_error) when it cannot.
    virtual void WriteValue(std::string_view keyPath, std::string_view valueName, std::string_view value) = 0;
};

// Key paths compare without regard to case and to leading or trailing backslashes.
[[nodiscard]] std::string NormalizeKeyPath(std::string_view keyPath);

} // namespace platform
