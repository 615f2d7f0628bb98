#pragma once

#include "platform/Cursor.h"
#include "platform/Registry.h"
#include "platform/ScreenSaverInhibitor.h"
#include "startup/SaverMode.h"

// Ties a full-screen run to the desktop's screensaver conventions: the running flag that keeps
// the desktop's own screensaver away, the pointer hidden with it, and the password check before
// the saver may close. A preview uses none of this.
class TSaverSystem {
public:
    TSaverSystem(platform::ScreenSaverInhibitor& inhibitor, platform::CursorCounter& cursor,
                 const platform::Registry& registry)
        : inhibitor_(inhibitor), cursor_(cursor), registry_(registry)
    {
    }

    // Starting sets the running flag and, with `cursorFlag`, hides the pointer; stopping clears
    // the flag and, with `cursorFlag`, shows the pointer (one show request, also when it was
    // never hidden).
    void SetSaverRunning(bool stopping, bool cursorFlag);

    // Whether the saver may close: true unless the user protects the saver with a password and
    // the password check refuses. `cursorFlag` shows the pointer while the check runs.
    [[nodiscard]] bool VerifySaverPassword(TWindowHandle window, bool cursorFlag);

private:
    [[nodiscard]] bool PasswordProtectionOn() const;

    platform::ScreenSaverInhibitor& inhibitor_;
    platform::CursorCounter& cursor_;
    const platform::Registry& registry_;
};
