/*
 * Runs the system's screen saver password change for the ParentWindow handle.
 */
#include "shells/win32/platform/Win32PasswordCheck.h"
#include "startup/SaverMode.h"

int ChangeSaverPassword()
{
    return platform::ChangeScreenSaverPassword(platform::SystemFolder(),
                                               reinterpret_cast<HWND>(static_cast<intptr_t>(ParentWindow)));
}
