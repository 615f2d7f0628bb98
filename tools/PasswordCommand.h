#pragma once

#include "platform/IniRegistry.h"
#include "platform/SessionLocker.h"
#include "tools/ToolServices.h"

#include <span>
#include <string>

// imagesaver-tool password [on|off]
// Alone, prints whether the full-screen saver locks the session before it closes ("on" or
// "off"); with an argument, switches that in the user's registry store. Since the session's
// screen locker asks for the password, switching it on warns when no locker answers.
int RunPasswordCommand(std::span<const std::string> args, TToolServices& services);

// The same on a given store and locker.
int RunPasswordCommandOn(std::span<const std::string> args, platform::WritableRegistry& store,
                         platform::SessionLocker& locker);
