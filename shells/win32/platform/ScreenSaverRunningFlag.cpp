#include "shells/win32/platform/ScreenSaverRunningFlag.h"

#include <windows.h>

namespace platform {

namespace {

// A refusal is not worth stopping the show for: the flag only asks the desktop for calm. Some
// systems write the state before through the last pointer, which must therefore point somewhere;
// it goes unused, since others leave it as it was.
void SetRunning(BOOL running)
{
    BOOL previous = FALSE;
    (void)::SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, running, &previous, 0);
}

} // namespace

ScreenSaverRunningFlag::ScreenSaverRunningFlag() { SetRunning(TRUE); }

ScreenSaverRunningFlag::~ScreenSaverRunningFlag() { SetRunning(FALSE); }

} // namespace platform
