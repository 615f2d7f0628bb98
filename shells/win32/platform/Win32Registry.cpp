#include "shells/win32/platform/Win32Registry.h"

#include <windows.h>

#include <string>

namespace platform {

namespace {

// An open key, closed when it goes; empty when the key could not be opened.
class OpenKey {
public:
    explicit OpenKey(std::string_view keyPath)
    {
        // The registry itself ignores case but refuses a path that starts with a backslash.
        const std::string path = NormalizeKeyPath(keyPath);
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    ~OpenKey()
    {
        if (key_ != nullptr)
            ::RegCloseKey(key_);
    }

    [[nodiscard]] bool IsOpen() const { return key_ != nullptr; }
    [[nodiscard]] HKEY Handle() const { return key_; }

private:
    HKEY key_ = nullptr;
};

struct RawValue {
    DWORD type = REG_NONE;
    std::string bytes;
};

// The value's type and bytes. The value may grow between asking for its size and reading it,
// when another program writes it at that moment: then it is read again at the new size.
std::optional<RawValue> QueryValue(HKEY key, const std::string& name)
{
    RawValue value;
    DWORD size = 0;
    LSTATUS status = ::RegQueryValueExA(key, name.c_str(), nullptr, &value.type, nullptr, &size);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.bytes.resize(size);
        status = ::RegQueryValueExA(key, name.c_str(), nullptr, &value.type,
                                    reinterpret_cast<BYTE*>(value.bytes.data()), &size);
        if (status == ERROR_SUCCESS) {
            value.bytes.resize(size);
            return value;
        }
    }
    return std::nullopt;
}

// Stored text need not end in a terminating zero, and may carry more than one.
std::string TextUpToTerminator(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

std::string ExpandVariables(const std::string& text)
{
    std::string expanded(text.size() + 1, '\0');
    while (true) {
        const DWORD needed = ::ExpandEnvironmentStringsA(text.c_str(), expanded.data(),
                                                         static_cast<DWORD>(expanded.size()));
        if (needed == 0)
            return text; // Left as it was written rather than lost.
        if (needed <= expanded.size())
            return TextUpToTerminator(expanded);
        expanded.resize(needed);
    }
}

std::optional<std::string> AsText(const RawValue& value)
{
    switch (value.type) {
    case REG_SZ:
        return TextUpToTerminator(value.bytes);
    case REG_EXPAND_SZ:
        return ExpandVariables(TextUpToTerminator(value.bytes));
    case REG_DWORD:
        if (value.bytes.size() == sizeof(DWORD)) {
            DWORD number = 0;
            value.bytes.copy(reinterpret_cast<char*>(&number), sizeof number);
            return std::to_string(number);
        }
        return std::nullopt;
    default:
        return std::nullopt; // Binary data is no text the program could use.
    }
}

} // namespace

bool Win32Registry::KeyExists(std::string_view keyPath) const { return OpenKey(keyPath).IsOpen(); }

std::optional<std::string> Win32Registry::ReadValue(std::string_view keyPath,
                                                    std::string_view valueName) const
{
    const OpenKey key(keyPath);
    if (!key.IsOpen())
        return std::nullopt;
    // The registry's own name for the default value is the empty one, as the interface's.
    const std::optional<RawValue> value = QueryValue(key.Handle(), std::string(valueName));
    return value ? AsText(*value) : std::nullopt;
}

} // namespace platform
