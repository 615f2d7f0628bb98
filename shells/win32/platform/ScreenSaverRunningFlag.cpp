#include "shells/win32/platform/ScreenSaverRunningFlag.h"

#include <windows.h>

namespace platform {

ScreenSaverRunningFlag::~ScreenSaverRunningFlag()
{
    if (running_)
        SetSaverRunning(false);
}

// A refusal is not worth stopping the show for: the flag only asks the desktop for calm. Some
// systems write the state before through the last pointer, which must therefore point somewhere;
// it goes unused, since others leave it as it was.
void ScreenSaverRunningFlag::SetSaverRunning(bool running)
{
    BOOL previous = FALSE;
    (void)::SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0);
    running_ = running;
}

} // namespace platform
