#include "tools/ToolCommands.h"

#include "tools/ComposeCommand.h"
#include "tools/FrameCommands.h"
#include "tools/PasswordCommand.h"
#include "tools/SettingsCommand.h"

#ifndef _WIN32
#include "tools/NewCommand.h"
#endif

#include <iostream>
#include <vector>

namespace {

int Usage(const TToolCommands& commands)
{
    std::cerr << "usage: imagesaver-tool COMMAND ARGS...\ncommands:";
    for (const auto& [name, command] : commands)
        std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
}

} // namespace

TToolCommands CoreToolCommands(TToolServices& services)
{
    // A command that asks the system for something is given the services it asks them of.
    const auto withServices = [&services](int (*run)(std::span<const std::string>, TToolServices&)) {
        return [run, &services](std::span<const std::string> args) { return run(args, services); };
    };
    return {
        {"compose", withServices(RunComposeCommand)},
        {"frame", withServices(RunFrameCommand)},
#ifndef _WIN32
        // Shows made for XScreenSaver; a Windows user installs the .scr file instead.
        {"new", withServices(RunNewCommand)},
#endif
        {"password", withServices(RunPasswordCommand)},
        {"settings", RunSettingsCommand},
    };
}

int RunTool(const TToolCommands& commands, int argc, char** argv)
{
    if (argc < 2)
        return Usage(commands);
    const auto command = commands.find(argv[1]);
    if (command == commands.end())
        return Usage(commands);
    const std::vector<std::string> args(argv + 2, argv + argc);
    return command->second(args);
}
