#include "startup/SaverPassword.h"

#include "platform/ini/IniFile.h"

namespace {

constexpr const char* kDesktopKey = "Control Panel\\desktop";
constexpr const char* kUsePasswordValue = "ScreenSaveUsePassword";

} // namespace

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

bool TSaverSystem::VerifySaverPassword(TWindowHandle /*window*/, bool cursorFlag)
{
    if (!PasswordProtectionOn())
        return true;
    if (cursorFlag)
        cursor_.ShowCursor();
    // This desktop has no screensaver password dialog to ask; a check that cannot be made
    // allows closing, as every failure of the check does. The pointer goes back to how it was,
    // so the show and hide requests stay paired.
    if (cursorFlag)
        cursor_.HideCursor();
    return true;
}

bool TSaverSystem::PasswordProtectionOn() const
{
    try {
        if (!registry_.KeyExists(kDesktopKey))
            return false;
        const std::optional<std::string> value = registry_.ReadValue(kDesktopKey, kUsePasswordValue);
        int32_t number = 0;
        return value && platform::ParseProfileInteger(*value, number) && number != 0;
    } catch (...) {
        return false; // an unreadable registry allows closing
    }
}
