#include "shells/win32/platform/Win32CursorDisplay.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>

namespace {

// The system's show/hide count of this thread, asked without changing it.
int SystemCount()
{
    const int count = ::ShowCursor(TRUE);
    ::ShowCursor(FALSE);
    return count - 1;
}

// The counter takes one step of the system's count while hidden, however many hide requests it
// counts, and the display gives it back when it goes.
TEST(Win32CursorDisplay, HidingTakesOneStepOfTheSystemsCountUntilShownOrGone)
{
    const int start = SystemCount();
    std::optional<platform::Win32CursorDisplay> display(std::in_place);
    platform::CursorCounter counter(*display);

    counter.HideCursor();
    EXPECT_EQ(SystemCount(), start - 1);
    counter.HideCursor();
    EXPECT_EQ(SystemCount(), start - 1);
    counter.ShowCursor();
    EXPECT_EQ(SystemCount(), start - 1);
    counter.ShowCursor();
    EXPECT_EQ(SystemCount(), start);
    counter.ShowCursor();
    EXPECT_EQ(SystemCount(), start);

    counter.HideCursor();
    counter.HideCursor();
    EXPECT_EQ(SystemCount(), start - 1);
    display.reset();
    EXPECT_EQ(SystemCount(), start);
}

} // namespace
