/*
 * Loads a show's settings as the saver started beside NAME.002 would, then prints the record.
 * WithRequest turns the arguments into a TSettingsRequest, deriving the program path from the
 * settings file's name. ShowSettings loads with that path and a registry, then dumps the global
 * Settings to stdout. RunSettingsCommand first opens the user's default INI store, while
 * RunSettingsCommandOn takes the caller's registry. The status is 0 when printed, 1 on an
 * unreadable file, and 2 on bad arguments or a name that is not NAME.002.
 */
#include "tools/SettingsCommand.h"

#include "platform/IniRegistry.h"
#include "platform/ini/IniFile.h"
#include "settings/Settings.h"
#include "settings/SettingsDump.h"

#include <functional>
#include <iostream>
#include <optional>

namespace {

int Usage()
{
    std::cerr << "usage: imagesaver-tool settings PATH/NAME.002 [--builder-folder DIR]\n";
    return 2;
}

} // namespace

namespace {

struct TSettingsRequest {
    std::string programPath;
    std::optional<std::string> builderFolder;
};

// Runs `show` on the request that `args` make; with bad arguments, prints the usage and returns 2.
int WithRequest(std::span<const std::string> args, const std::function<int(const TSettingsRequest&)>& show)
{
    std::optional<std::string> settingsPath;
    std::optional<std::string> builderFolder;
    // For example, {"a/show.002", "--builder-folder", "b"} gives the path "a/show.002" and the
    // folder "b". A second path, any other "--" word, or "--builder-folder" as the last word gives
    // the usage, and a repeated --builder-folder keeps the last one.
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
    // A path that names no NAME.002 gets its own message, but the same status 2 as bad arguments.
    if (!programPath) {
        std::cerr << "imagesaver-tool: " << *settingsPath << " is not a settings file (NAME.002)\n";
        return 2;
    }
    return show({*programPath, builderFolder});
}

int ShowSettings(const TSettingsRequest& request, const platform::Registry& registry)
{
    try {
        // The program's folder is the settings file's folder as given, like argv[0] of a started saver.
        LoadSettings({request.programPath, &registry, request.builderFolder});
    } catch (const platform::TFileReadError& error) {
        std::cerr << "imagesaver-tool: " << error.what() << '\n';
        return 1;
    }
    // LoadSettings fills the global Settings that this prints, which is reached only when the load
    // did not throw.
    DumpSettings(Settings, std::cout);
    return 0;
}

} // namespace

int RunSettingsCommand(std::span<const std::string> args)
{
    return WithRequest(args, [](const TSettingsRequest& request) {
        // The optional lets the store be built inside the try block, so a TFileReadError returns 1
        // before any load.
        std::optional<platform::IniRegistry> registry;
        try {
            registry.emplace(platform::IniRegistry::DefaultStorePath());
        } catch (const platform::TFileReadError& error) {
            std::cerr << "imagesaver-tool: " << error.what() << '\n';
            return 1;
        }
        return ShowSettings(request, *registry);
    });
}

int RunSettingsCommandOn(std::span<const std::string> args, const platform::Registry& registry)
{
    return WithRequest(args, [&registry](const TSettingsRequest& request) { return ShowSettings(request, registry); });
}
