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

TEST(ScreenSaverRunningFlag, TheSystemKnowsWhetherASaverRuns)
{
    ASSERT_FALSE(SystemSaysRunning());
    platform::ScreenSaverRunningFlag flag;
    flag.SetSaverRunning(true);
    EXPECT_TRUE(SystemSaysRunning());
    flag.SetSaverRunning(false);
    EXPECT_FALSE(SystemSaysRunning());
}

// A run that ends without saying so (an exception on the way out) leaves no stale flag behind.
TEST(ScreenSaverRunningFlag, AFlagStillSetIsClearedWhenItGoes)
{
    {
        platform::ScreenSaverRunningFlag flag;
        flag.SetSaverRunning(true);
        ASSERT_TRUE(SystemSaysRunning());
    }
    EXPECT_FALSE(SystemSaysRunning());
}

} // namespace
