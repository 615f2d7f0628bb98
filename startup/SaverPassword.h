#pragma once

#include "platform/Cursor.h"
#include "platform/Registry.h"
#include "platform/ScreenSaverInhibitor.h"
#include "platform/SessionLocker.h"
#include "startup/SaverMode.h"

// Where the user switches password protection of the saver on: a value under this key of the
// registry store, any integer but 0 meaning on.
inline constexpr const char* kPasswordKey = "Control Panel\\desktop";
inline constexpr const char* kPasswordValue = "ScreenSaveUsePassword";

// Whether the user protects the saver with a password. An unreadable value counts as off.
[[nodiscard]] bool PasswordProtectionOn(const platform::Registry& registry);

// Ties a full-screen run to the desktop's screensaver conventions: the running flag that keeps
// the desktop's own screensaver away, the pointer hidden with it, and the password check before
// the saver may close. A preview uses none of this.
class TSaverSystem {
public:
    TSaverSystem(platform::ScreenSaverInhibitor& inhibitor, platform::CursorCounter& cursor,
                 const platform::Registry& registry, platform::SessionLocker& locker)
        : inhibitor_(inhibitor), cursor_(cursor), registry_(registry), locker_(locker)
    {
    }

    // Starting sets the running flag and, with `cursorFlag`, hides the pointer; stopping clears
    // the flag and, with `cursorFlag`, shows the pointer (one show request, also when it was
    // never hidden).
    void SetSaverRunning(bool stopping, bool cursorFlag);

    // Whether the saver may close: true unless the user protects the saver with a password and
    // the session's screen locker, asked to lock, refuses. The password is then asked by the
    // locker, not by the saver. Where no locker answers the saver may close, and says on stderr
    // that the session stays unlocked. `cursorFlag` shows the pointer while the locker is asked.
    [[nodiscard]] bool VerifySaverPassword(TWindowHandle window, bool cursorFlag);

private:
    platform::ScreenSaverInhibitor& inhibitor_;
    platform::CursorCounter& cursor_;
    const platform::Registry& registry_;
    platform::SessionLocker& locker_;
};
