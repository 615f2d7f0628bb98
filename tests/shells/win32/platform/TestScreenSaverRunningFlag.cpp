#include "shells/win32/platform/ScreenSaverRunningFlag.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

bool SystemSaysRunning()
{
    BOOL running = FALSE;
    EXPECT_TRUE(::SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
    return running != FALSE;
}

TEST(ScreenSaverRunningFlag, TheSystemKnowsASaverRunsForAsLongAsTheFlagLives)
{
    ASSERT_FALSE(SystemSaysRunning());
    {
        const platform::ScreenSaverRunningFlag running;
        EXPECT_TRUE(SystemSaysRunning());
    }
    EXPECT_FALSE(SystemSaysRunning());
}

} // namespace
