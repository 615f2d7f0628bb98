#include "platform/IniRegistry.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr std::string_view kDefaultValueName = "@";

std::string_view StoredName(std::string_view valueName)
{
    return valueName.empty() ? kDefaultValueName : valueName;
}

} // namespace

std::string NormalizeKeyPath(std::string_view keyPath)
{
    while (!keyPath.empty() && keyPath.front() == '\\')
        keyPath.remove_prefix(1);
    while (!keyPath.empty() && keyPath.back() == '\\')
        keyPath.remove_suffix(1);
    return FoldCase(keyPath);
}

IniRegistry::IniRegistry(const std::string& storePath) : store_(IniFile::Load(storePath)) {}

std::string IniRegistry::DefaultStorePath()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (configHome != nullptr && configHome[0] == '/') {
        folder = configHome;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.config";
    }
    return folder + "/imagesaver/registry.ini";
}

bool IniRegistry::KeyExists(std::string_view keyPath) const
{
    return store_.SectionExists(NormalizeKeyPath(keyPath));
}

std::optional<std::string> IniRegistry::ReadValue(std::string_view keyPath, std::string_view valueName) const
{
    const std::string section = NormalizeKeyPath(keyPath);
    if (!store_.ValueExists(section, StoredName(valueName)))
        return std::nullopt;
    return store_.ReadString(section, StoredName(valueName), "");
}

} // namespace platform
