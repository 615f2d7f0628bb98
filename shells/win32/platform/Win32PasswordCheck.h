#pragma once

#include "platform/SessionLocker.h"

#include <windows.h>

#include <string>

namespace platform {

// The system folder, where the system's password components live, ending in a separator; empty
// when the system does not say.
[[nodiscard]] std::string SystemFolder();

// The system's screensaver password, as a screen locker: its password dialog, shown over the
// saver's window, either lets the saver close or keeps it. The dialog lives in the system
// folder's PASSWORD.CPL, loaded by its full path at every check so that no other folder's copy is
// ever taken; where the system has none, nothing can ask for the password and the saver closes.
class Win32PasswordCheck final : public SessionLocker {
public:
    // `systemFolder` ends in a separator, as SystemFolder gives it.
    explicit Win32PasswordCheck(std::string systemFolder = SystemFolder()) : systemFolder_(std::move(systemFolder)) {}

    // Locked when the dialog accepted the password, Refused when it did not (cancelled or a wrong
    // password), NoLocker when there is no dialog to ask.
    [[nodiscard]] Result Lock(std::intptr_t ownerWindow) override;
    // Whether the system has the dialog.
    [[nodiscard]] bool Answers() override;

private:
    std::string systemFolder_;
};

// Shows the system's dialog that changes the screensaver password, owned by `owner`, through
// MPR.DLL in `systemFolder` (which ends in a separator). The dialog's result, or -1 when there is
// no such dialog to call.
int ChangeScreenSaverPassword(const std::string& systemFolder, HWND owner);

} // namespace platform
