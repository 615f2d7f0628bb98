/*
 * Holds the process-wide settings state and fills it at start-up. LoadSettings seeds the random
 * generator, then LocateSettingsFile derives the program folder, saver name, settings file name
 * and building tool's folder and opens the file. The five media lists are read next, and
 * ReadSettings finishes with the transitions and every key-table row that has a read order.
 * WriteSettings puts rows with a write order into a freshly loaded copy of the file and adopts
 * that copy once saved. Each step reads globals set by earlier ones, so the call order matters.
 */
#include "settings/Settings.h"

#include "platform/FileSystem.h"
#include "platform/NameRules.h"
#include "platform/gfx/Random.h"
#include "settings/MediaLists.h"
#include "settings/SettingsKeys.h"

#include <algorithm>

TSaverSetting Settings;
platform::IniFile SettingsFile;
std::string SettingsFileName;
std::string ExeFolder;
std::string SaverName;
std::string BuilderFolder;
TStringList KeyScratch;
// Copied from Settings.MediaPlayerMp3 at the end of ReadSettings; false until then.
bool UseMediaPlayerForMp3 = false;

namespace {

constexpr std::string_view kSettingsExtension = ".002";
constexpr std::string_view kTransitionsSection = "Transitions";
constexpr std::string_view kBuilderKeyRoot = "\\Software\\Morvance\\";
constexpr std::string_view kBuilderFallbackKey = "\\Software\\Morvance\\VeskoPro";
constexpr std::string_view kBuilderProFolder = "C:\\Program Files\\kelvane\\Screensaver Pro\\";
constexpr std::string_view kBuilderFolder = "C:\\Program Files\\kelvane\\Screensaver\\";
constexpr std::string_view kTempImageName = "tempimagefile";
// Rotations are slow on old machines, so they are off unless an author's own build turns them on.
constexpr int kFirstRotationStyle = 119;
constexpr int kLastRotationStyle = 122;

// A program started under its short 8.3 name ("SEASID~1") looks for the settings file whose name
// begins like it.
std::string LongSaverName(const std::string& shortName)
{
    // E.g. "SEASID~1" builds the mask "SEASID*.002"; if the folder holds "Seaside.002", the cut
    // name "Seaside" is returned. Among several matches the first in sorted order wins; with none,
    // the short name stays.
    const size_t tilde = shortName.find('~');
    if (tilde == std::string::npos)
        return shortName;
    TStringList names;
    ListFiles(ExeFolder, shortName.substr(0, tilde) + "*" + std::string(kSettingsExtension), names, false);
    return names.empty() ? shortName : names.front();
}

std::string DefaultValueOf(const platform::Registry* registry, std::string_view keyPath, bool& found)
{
    // found reports whether the key exists, not whether a value was read, so an existing key
    // without a value still ends the search with an empty string.
    found = registry != nullptr && registry->KeyExists(keyPath);
    return found ? registry->ReadValue(keyPath, "").value_or("") : std::string();
}

std::string LocateBuilderFolder(const TSettingsLocation& location)
{
    if (location.builderFolder)
        return *location.builderFolder + "/";
    bool found = false;
    std::string folder = DefaultValueOf(location.registry, std::string(kBuilderKeyRoot) + SaverName, found);
    if (!found)
        folder = DefaultValueOf(location.registry, kBuilderFallbackKey, found);
    if (found)
        folder += "/";
    // A result under three characters counts as none: an empty value from a found key gives "/"
    // and falls back to the fixed folders, the first when it exists, while "D:" gives "D:/" and is
    // kept. An explicit builderFolder has already returned and is never checked.
    if (folder.size() < 3)
        folder = platform::DirectoryExists(kBuilderProFolder) ? kBuilderProFolder : kBuilderFolder;
    return folder;
}

void ReadTransitions()
{
    Settings.Transitions = DefaultTransitions();
    for (const std::string& key : SettingsFile.ReadSection(kTransitionsSection)) {
        // A value that reads true leaves the style as DefaultTransitions has it, so the file can
        // only switch styles off; false is the default here.
        if (SettingsFile.ReadBool(kTransitionsSection, key, false))
            continue;
        int32_t number = 0;
        if (!platform::ParseProfileInteger(key, number))
            continue;
        // Each style has three keys in the building tool's list, so key k names style k div 3.
        const int32_t style = number / 3;
        // E.g. key "300" set false switches off style 100; quotients past kLastStyle are ignored.
        if (style >= 0 && style <= kLastStyle)
            Settings.Transitions.reset(static_cast<size_t>(style));
    }
}

void ReadKey(const TSettingKey& row)
{
    const auto section = row.section;
    const auto key = row.key;
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            // The branch is picked at compile time from the member pointer's type; defaultValue
            // must hold the matching alternative (int32_t for the byte field too) or std::get
            // throws std::bad_variant_access.
            if constexpr (std::is_same_v<Member, bool TSaverSetting::*>) {
                Settings.*member = SettingsFile.ReadBool(section, key, std::get<bool>(row.defaultValue));
            } else if constexpr (std::is_same_v<Member, int32_t TSaverSetting::*>) {
                Settings.*member = SettingsFile.ReadInteger(section, key, std::get<int32_t>(row.defaultValue));
            } else if constexpr (std::is_same_v<Member, uint8_t TSaverSetting::*>) {
                // Caption placements are 1 to 5; anything else means no caption.
                const int32_t value = SettingsFile.ReadInteger(section, key, std::get<int32_t>(row.defaultValue));
                // E.g. a stored 3 stays 3, while 0, 6 or -1 become 0.
                Settings.*member = static_cast<uint8_t>(value >= 1 && value <= 5 ? value : 0);
            } else if constexpr (std::is_same_v<Member, std::string TSaverSetting::*>) {
                std::string fallback(std::get<std::string_view>(row.defaultValue));
                // The default becomes a folder inside BuilderFolder, so LocateSettingsFile must
                // have set it.
                if (row.defaultUnderBuilderFolder)
                    fallback = BuilderSubfolder(fallback);
                Settings.*member = SettingsFile.ReadString(section, key, fallback);
            }
        },
        row.member);
}

void WriteKey(platform::IniFile& file, const TSettingKey& row)
{
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, bool TSaverSetting::*>)
                file.WriteBool(row.section, row.key, Settings.*member);
            else if constexpr (std::is_same_v<Member, int32_t TSaverSetting::*> ||
                               std::is_same_v<Member, uint8_t TSaverSetting::*>)
                file.WriteInteger(row.section, row.key, Settings.*member);
            else if constexpr (std::is_same_v<Member, std::string TSaverSetting::*>)
                file.WriteString(row.section, row.key, Settings.*member);
        },
        row.member);
}

std::vector<const TSettingKey*> KeysInOrder(int TSettingKey::*order)
{
    std::vector<const TSettingKey*> rows;
    for (const TSettingKey& row : SettingKeys()) {
        // Rows with an order of zero or less are left out, so a row can be read without being
        // written or the reverse; the rest are sorted ascending by that order.
        if (row.*order > 0)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(), [&](const TSettingKey* a, const TSettingKey* b) { return a->*order < b->*order; });
    return rows;
}

} // namespace

std::string BaseNameOfProgram(std::string_view programPath)
{
    // A Linux program usually has no extension; its whole name is the base name.
    return platform::CutBeforeExtension(platform::ExtractFileName(programPath));
}

std::string BuilderSubfolder(std::string_view name)
{
    // The separator ending BuilderFolder is reused: "/opt/tool/" gives "/opt/tool/sample/", and an
    // empty BuilderFolder gives "sample/".
    const char separator = BuilderFolder.empty() ? '/' : BuilderFolder.back();
    return BuilderFolder + std::string(name) + separator;
}

TStyleSet DefaultTransitions()
{
    TStyleSet styles;
    for (int style = kFirstDrawnStyle; style <= kLastStyle; ++style)
        styles.set(static_cast<size_t>(style));
    for (int style = kFirstRotationStyle; style <= kLastRotationStyle; ++style)
        styles.reset(static_cast<size_t>(style));
    return styles;
}

std::optional<std::string> ProgramPathForSettingsFile(const std::string& settingsPath)
{
    // The suffix test ignores case and needs a character before it: "show.002" gives "./show",
    // "/x/show.002" gives "/x/show", and ".002" alone gives nothing.
    if (settingsPath.size() <= kSettingsExtension.size() ||
        !platform::EqualsIgnoreCase(std::string_view(settingsPath).substr(settingsPath.size() - kSettingsExtension.size()),
                                    kSettingsExtension))
        return std::nullopt;
    const std::string programPath = settingsPath.substr(0, settingsPath.size() - kSettingsExtension.size());
    return platform::ToFileSystemPath(programPath).has_parent_path() ? programPath : "./" + programPath;
}

void LocateSettingsFile(const TSettingsLocation& location)
{
    // ReadMediaList appends, so the lists are emptied first; loading twice would otherwise repeat
    // every entry.
    KeyScratch.clear();
    for (TStringList* list : {&Settings.Pictures, &Settings.Music, &Settings.Flash, &Settings.Video, &Settings.Web})
        list->clear();
    ExeFolder = platform::ExtractFileDir(location.programPath);
    // LongSaverName lists ExeFolder and LocateBuilderFolder builds its registry key from
    // SaverName, so ExeFolder, SaverName and BuilderFolder are set in this order.
    SaverName = LongSaverName(BaseNameOfProgram(location.programPath));
    SettingsFileName = ExeFolder + SaverName + std::string(kSettingsExtension);
    BuilderFolder = LocateBuilderFolder(location);
    Settings.TempImageFile = ExeFolder + std::string(kTempImageName);
    SettingsFile = platform::IniFile::Load(platform::ToNativePath(SettingsFileName));
}

void ReadSettings()
{
    ReadTransitions();
    for (const TSettingKey* row : KeysInOrder(&TSettingKey::readOrder))
        ReadKey(*row);
    UseMediaPlayerForMp3 = Settings.MediaPlayerMp3;
}

void WriteSettings()
{
    // Start from the file as it is now, so that whatever the building tool changed since start-up
    // is kept.
    platform::IniFile file = platform::IniFile::Load(SettingsFile.Path());
    for (const TSettingKey* row : KeysInOrder(&TSettingKey::writeOrder))
        WriteKey(file, *row);
    // Save runs before the swap, so when it throws SettingsFile still holds the file as last
    // loaded.
    file.Save();
    SettingsFile = std::move(file);
}

void LoadSettings(const TSettingsLocation& location)
{
    gfx::RandomizeFromClock();
    LocateSettingsFile(location);
    ReadMediaList("Pictures", Settings.Pictures, TFolderExpansion::fePictures);
    ReadMediaList("Music", Settings.Music, TFolderExpansion::feNone);
    ReadMediaList("Flash", Settings.Flash, TFolderExpansion::feNone);
    ReadMediaList("Video", Settings.Video, TFolderExpansion::feNone);
    ReadMediaList("Web", Settings.Web, TFolderExpansion::feShortcuts);
    ReadSettings();
}
