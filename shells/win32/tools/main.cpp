#include "shells/win32/platform/WideText.h"
#include "shells/win32/platform/Win32Registry.h"
#include "shells/win32/tools/Win32ToolServices.h"
#include "shells/win32/tools/Win32UserRegistry.h"
#include "tools/PasswordCommand.h"
#include "tools/SettingsCommand.h"
#include "tools/ToolCommands.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The console shows the commands' UTF-8 output as UTF-8 while the tool runs, and the code page
// the user had afterwards.
class Utf8Console {
public:
    Utf8Console() : previous_(::GetConsoleOutputCP())
    {
        if (previous_ != 0)
            ::SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console()
    {
        if (previous_ != 0)
            ::SetConsoleOutputCP(previous_);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT previous_;
};

} // namespace

int main()
{
    std::vector<std::string> arguments = platform::Utf8CommandLine();
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const Utf8Console console;
    TWin32ToolServices services;
    TToolCommands commands = CoreToolCommands(services);
    // The saver on Windows reads the user's registry itself, not the Linux store of it: the
    // password setting is the system's own, which the desktop's screensaver page shows too, and
    // the building tool's key tells a show its builder's folder. The contact sheet ("sheet") is
    // drawn with the Linux shell's painter and has no Windows form.
    commands.insert_or_assign("password", [&services](std::span<const std::string> args) {
        TWin32UserRegistry registry;
        return RunPasswordCommandOn(args, registry, services.SessionLocker());
    });
    commands.insert_or_assign("settings", [](std::span<const std::string> args) {
        return RunSettingsCommandOn(args, platform::Win32Registry());
    });
    return RunTool(commands, static_cast<int>(arguments.size()), argv.data());
}
