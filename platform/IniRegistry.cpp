/*
 * Maps registry key paths onto sections of one INI file: a key is the section named by its path
 * with outer backslashes trimmed, and the default value, asked for with an empty value name, is
 * stored under "@". Reads fold the key path's case, writes keep it, and every write saves the
 * whole file.
 */
#include "platform/IniRegistry.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

namespace {

constexpr std::string_view kDefaultValueName = "@";

std::string_view StoredName(std::string_view valueName)
{
    return valueName.empty() ? kDefaultValueName : valueName;
}

// The key path as a section name: without its outer backslashes, but in the case the caller
// wrote, since sections match without regard to case anyway.
std::string_view SectionName(std::string_view keyPath)
{
    // Example: "\Software\Ocean\" becomes "Software\Ocean".
    while (!keyPath.empty() && keyPath.front() == '\\')
        keyPath.remove_prefix(1);
    while (!keyPath.empty() && keyPath.back() == '\\')
        keyPath.remove_suffix(1);
    return keyPath;
}

} // namespace

std::string NormalizeKeyPath(std::string_view keyPath) { return FoldCase(SectionName(keyPath)); }

IniRegistry::IniRegistry(const std::string& storePath) : store_(IniFile::Load(storePath)) {}

std::string IniRegistry::DefaultStorePath()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    // A relative XDG_CONFIG_HOME is ignored; with HOME unset too, the folder is "/.config".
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
    // The existence check tells a missing value, returned as nullopt, from one stored empty.
    if (!store_.ValueExists(section, StoredName(valueName)))
        return std::nullopt;
    return store_.ReadString(section, StoredName(valueName), "");
}

void IniRegistry::WriteValue(std::string_view keyPath, std::string_view valueName, std::string_view value)
{
    store_.WriteString(SectionName(keyPath), StoredName(valueName), value);
    // A store path with no folder part leaves folder empty, and nothing is created.
    const std::filesystem::path folder = std::filesystem::path(store_.Path()).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    store_.Save();
}

} // namespace platform
