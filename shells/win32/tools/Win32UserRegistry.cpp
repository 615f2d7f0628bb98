#include "shells/win32/tools/Win32UserRegistry.h"

#include <windows.h>

#include <string>
#include <system_error>

namespace {

// The registry refuses a path that starts with a backslash; a key it creates keeps the case it is
// given, so the path is not folded.
std::string RegistryPath(std::string_view keyPath)
{
    while (!keyPath.empty() && keyPath.front() == '\\')
        keyPath.remove_prefix(1);
    while (!keyPath.empty() && keyPath.back() == '\\')
        keyPath.remove_suffix(1);
    return std::string(keyPath);
}

} // namespace

void TWin32UserRegistry::WriteValue(std::string_view keyPath, std::string_view valueName, std::string_view value)
{
    const std::string text(value);
    const LSTATUS status =
        ::RegSetKeyValueA(HKEY_CURRENT_USER, RegistryPath(keyPath).c_str(), std::string(valueName).c_str(), REG_SZ,
                          text.c_str(), static_cast<DWORD>(text.size() + 1));
    if (status != ERROR_SUCCESS)
        throw std::system_error(static_cast<int>(status), std::system_category(),
                                "cannot write " + RegistryPath(keyPath) + "\\" + std::string(valueName));
}
