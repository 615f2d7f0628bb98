#include "shells/win32/platform/Win32CursorDisplay.h"

#include <windows.h>

namespace platform {

Win32CursorDisplay::~Win32CursorDisplay() { SetCursorVisible(true); }

void Win32CursorDisplay::SetCursorVisible(bool visible)
{
    // The system counts every call: only a change of state may reach it, or the pointer would
    // stay hidden after as many shows as hides.
    if (visible == !hidden_)
        return;
    hidden_ = !visible;
    ::ShowCursor(visible ? TRUE : FALSE);
}

} // namespace platform
