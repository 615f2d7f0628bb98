/*
 * Keys are held under NormalizeKeyPath and value names under FoldCase on both write and read, so
 * "\Software\X\" and "software\x" name one key.
 */
#include "platform/MemoryRegistry.h"

#include "platform/ini/IniFile.h"

namespace platform {

// operator[] inserts an empty value map, so the key exists without values.
void MemoryRegistry::CreateKey(std::string_view keyPath) { keys_[NormalizeKeyPath(keyPath)]; }

void MemoryRegistry::SetValue(std::string_view keyPath, std::string_view valueName, std::string_view value)
{
    // An empty value name stays empty here, and ReadValue looks it up the same way.
    keys_[NormalizeKeyPath(keyPath)][FoldCase(valueName)] = std::string(value);
}

bool MemoryRegistry::KeyExists(std::string_view keyPath) const
{
    return keys_.contains(NormalizeKeyPath(keyPath));
}

std::optional<std::string> MemoryRegistry::ReadValue(std::string_view keyPath, std::string_view valueName) const
{
    const auto key = keys_.find(NormalizeKeyPath(keyPath));
    if (key == keys_.end())
        return std::nullopt;
    const auto value = key->second.find(FoldCase(valueName));
    if (value == key->second.end())
        return std::nullopt;
    return value->second;
}

} // namespace platform
