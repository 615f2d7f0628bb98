#pragma once

#include "platform/Registry.h"
#include "platform/ini/IniFile.h"
#include "settings/SaverSetting.h"

#include <optional>
#include <string>
#include <string_view>

// The process-wide settings state, created by LocateSettingsFile and alive until the process ends.
extern TSaverSetting Settings;
extern platform::IniFile SettingsFile;
extern std::string SettingsFileName;
extern std::string ExeFolder;     // the program's folder, ending in a separator
extern std::string SaverName;     // names the settings file and the building tool's registry key
extern std::string BuilderFolder; // the building tool's install folder, ending in a separator
extern TStringList KeyScratch;
extern bool UseMediaPlayerForMp3;

// Where the program runs from, and where the building tool's folder is looked up.
struct TSettingsLocation {
    std::string programPath;                 // the path the program was started as
    const platform::Registry* registry = nullptr;
    // Skips the registry lookup: the building tool's folder is this one.
    std::optional<std::string> builderFolder;
};

// The program path whose settings file is `settingsPath` (PATH/NAME.002, the extension in any
// case): PATH/NAME, with "./" before a bare NAME so that its folder is the current one rather than
// one found in PATH. Nothing when the name does not end in ".002".
[[nodiscard]] std::optional<std::string> ProgramPathForSettingsFile(const std::string& settingsPath);

// The start-up loader: seeds the random generator, locates and opens the settings file, reads
// the five media lists, then the settings record.
void LoadSettings(const TSettingsLocation& location);

// Sets ExeFolder, SaverName, SettingsFileName, BuilderFolder and Settings.TempImageFile, empties
// the lists and opens SettingsFile (a missing file reads as empty).
void LocateSettingsFile(const TSettingsLocation& location);

// Fills every field of Settings that has a key, and Transitions, from SettingsFile.
void ReadSettings();

// Writes the user-changeable fields back into the settings file, as one atomic replacement where
// its folder allows (see IniFile::Save): either every key is written or the file is left exactly
// as it was, with its owner, group and permissions. Keys the writer does not
// own ("Author", "Website", "ScrEmail", the lists, "Transitions", "captions") keep what the
// building tool put there. Throws std::system_error when the file cannot be written.
void WriteSettings();

// The program's base name: its file name cut before the first occurrence of its extension.
[[nodiscard]] std::string BaseNameOfProgram(std::string_view programPath);

// A folder inside the building tool's folder, written with the same separator that ends it.
[[nodiscard]] std::string BuilderSubfolder(std::string_view name);

// Transition styles enabled unless the settings file switches them off.
[[nodiscard]] TStyleSet DefaultTransitions();
