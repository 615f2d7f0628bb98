#include "startup/SaverPassword.h"

#include "platform/ini/IniFile.h"

#include <iostream>

namespace {

// Only a locker that answered and declined keeps the saver up; any other failure allows closing,
// so that a broken desktop never traps the user behind the saver.
bool MayClose(const platform::SessionLocker::Result& result)
{
    using Outcome = platform::SessionLocker::Outcome;
    switch (result.outcome) {
    case Outcome::Locked:
        return true;
    case Outcome::Refused:
        std::cerr << "imagesaver: the screen locker refused to lock the session (" << result.reason
                  << "), so the saver stays\n";
        return false;
    case Outcome::NoLocker:
        std::cerr << "imagesaver: no screen locker answered (" << result.reason
                  << "), so the saver closes without locking the session\n";
        return true;
    }
    return true;
}

} // namespace

bool PasswordProtectionOn(const platform::Registry& registry)
{
    try {
        if (!registry.KeyExists(kPasswordKey))
            return false;
        const std::optional<std::string> value = registry.ReadValue(kPasswordKey, kPasswordValue);
        int32_t number = 0;
        return value && platform::ParseProfileInteger(*value, number) && number != 0;
    } catch (...) {
        return false; // an unreadable registry allows closing
    }
}

void TSaverSystem::SetSaverRunning(bool stopping, bool cursorFlag)
{
    inhibitor_.SetSaverRunning(!stopping);
    if (!cursorFlag)
        return;
    if (stopping)
        cursor_.ShowCursor();
    else
        cursor_.HideCursor();
}

bool TSaverSystem::VerifySaverPassword(TWindowHandle window, bool cursorFlag)
{
    if (!PasswordProtectionOn(registry_))
        return true;
    if (cursorFlag)
        cursor_.ShowCursor();
    bool mayClose = true;
    try {
        mayClose = MayClose(locker_.Lock(window));
    } catch (...) {
        // A check that cannot be made allows closing, as every failure of the check does.
    }
    // The pointer goes back to how it was, so the show and hide requests stay paired.
    if (cursorFlag)
        cursor_.HideCursor();
    return mayClose;
}
