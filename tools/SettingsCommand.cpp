#include "tools/SettingsCommand.h"

#include "platform/IniRegistry.h"
#include "platform/ini/IniFile.h"
#include "settings/Settings.h"
#include "settings/SettingsDump.h"

#include <iostream>
#include <optional>

namespace {

int Usage()
{
    std::cerr << "usage: imagesaver-tool settings PATH/NAME.002 [--builder-folder DIR]\n";
    return 2;
}

} // namespace

int RunSettingsCommand(std::span<const std::string> args)
{
    std::optional<std::string> settingsPath;
    std::optional<std::string> builderFolder;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--builder-folder" && i + 1 < args.size())
            builderFolder = args[++i];
        else if (!settingsPath && !args[i].starts_with("--"))
            settingsPath = args[i];
        else
            return Usage();
    }
    if (!settingsPath)
        return Usage();
    const std::optional<std::string> programPath = ProgramPathForSettingsFile(*settingsPath);
    if (!programPath) {
        std::cerr << "imagesaver-tool: " << *settingsPath << " is not a settings file (NAME.002)\n";
        return 2;
    }
    try {
        const platform::IniRegistry registry(platform::IniRegistry::DefaultStorePath());
        // The program's folder is the settings file's folder as given, like argv[0] of a started saver.
        LoadSettings({*programPath, &registry, builderFolder});
    } catch (const platform::TFileReadError& error) {
        std::cerr << "imagesaver-tool: " << error.what() << '\n';
        return 1;
    }
    DumpSettings(Settings, std::cout);
    return 0;
}
