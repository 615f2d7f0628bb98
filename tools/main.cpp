/*
 * Starts imagesaver-tool by looking up argv[1] in a fixed table of command names and running that
 * command on the words after it, returning its status. With no command, or an unknown one, it
 * prints the usage with every name in the map's sorted order and returns 2.
 */
#include "tools/ComposeCommand.h"
#include "tools/FrameCommands.h"
#include "tools/NewCommand.h"
#include "tools/PasswordCommand.h"
#include "tools/SettingsCommand.h"

#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

using Command = std::function<int(std::span<const std::string>)>;

const std::map<std::string, Command>& Commands()
{
    // This is built once on the first call, and Usage and main read the same table.
    static const std::map<std::string, Command> commands = {
        {"compose", RunComposeCommand},
        {"frame", RunFrameCommand},
        {"new", RunNewCommand},
        {"password", RunPasswordCommand},
        {"settings", RunSettingsCommand},
        {"sheet", RunSheetCommand},
    };
    return commands;
}

int Usage()
{
    std::cerr << "usage: imagesaver-tool COMMAND ARGS...\ncommands:";
    for (const auto& [name, command] : Commands())
        std::cerr << ' ' << name;
    std::cerr << '\n';
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const auto command = Commands().find(argv[1]);
    if (command == Commands().end())
        return Usage();
    // This is empty when only a command is given.
    const std::vector<std::string> args(argv + 2, argv + argc);
    return command->second(args);
}
