/*
 * Reads or sets the switch that makes the full-screen saver lock the session when it closes, kept
 * in the user's INI registry store. RunPasswordCommand opens the default store and passes it, with
 * the session's locker, to RunPasswordCommandOn. With no argument, that prints the current state;
 * with "on" or "off", it writes "1" or "0" under the password key. It returns 0 on success, 1 when
 * the store cannot be opened or written, and 2 on bad arguments.
 */
#include "tools/PasswordCommand.h"

#include "platform/ini/IniFile.h"
#include "startup/SaverPassword.h"

#include <exception>
#include <iostream>
#include <optional>

namespace {

int Usage()
{
    std::cerr << "usage: imagesaver-tool password [on|off]\n";
    return 2;
}

} // namespace

int RunPasswordCommandOn(std::span<const std::string> args, platform::WritableRegistry& store,
                         platform::SessionLocker& locker)
{
    if (args.empty()) {
        std::cout << (PasswordProtectionOn(store) ? "on" : "off") << '\n';
        return 0;
    }
    // Only a single "on" or "off" is taken, so "password on off" or "password yes" gets the usage
    // and 2.
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
        return Usage();
    const bool on = args[0] == "on";
    try {
        store.WriteValue(kPasswordKey, kPasswordValue, on ? "1" : "0");
    } catch (const std::exception& error) {
        std::cerr << "imagesaver-tool: cannot save the setting: " << error.what() << '\n';
        return 1;
    }
    // Told now rather than when the saver closes over an unlocked desktop.
    if (on && !locker.Answers())
        std::cerr << "imagesaver-tool: warning: no screen locker answers in this session, so the saver "
                     "will close without locking it\n";
    return 0;
}

int RunPasswordCommand(std::span<const std::string> args, TToolServices& services)
{
    std::optional<platform::IniRegistry> store;
    try {
        store.emplace(platform::IniRegistry::DefaultStorePath());
    } catch (const platform::TFileReadError& error) {
        std::cerr << "imagesaver-tool: " << error.what() << '\n';
        return 1;
    }
    return RunPasswordCommandOn(args, *store, services.SessionLocker());
}
