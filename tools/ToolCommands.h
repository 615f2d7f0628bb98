#pragma once

#include "tools/ToolServices.h"

#include <functional>
#include <map>
#include <span>
#include <string>

// The tool's commands by the name they are called by.
using TToolCommand = std::function<int(std::span<const std::string>)>;
using TToolCommands = std::map<std::string, TToolCommand>;

// The commands of every build of the tool, on the services of the shell that builds it.
[[nodiscard]] TToolCommands CoreToolCommands(TToolServices& services);

// Runs the command named by argv[1] with the rest of the line as its arguments and returns its
// status; without a command of that name, prints the usage with the commands' names and returns 2.
int RunTool(const TToolCommands& commands, int argc, char** argv);
