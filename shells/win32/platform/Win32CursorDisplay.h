#pragma once

#include "platform/Cursor.h"

namespace platform {

// Hides the pointer through the system's own show/hide count (ShowCursor) of the main thread,
// one step down while hidden; the step is taken back when the display goes.
class Win32CursorDisplay final : public CursorDisplay {
public:
    Win32CursorDisplay() = default;
    Win32CursorDisplay(const Win32CursorDisplay&) = delete;
    Win32CursorDisplay& operator=(const Win32CursorDisplay&) = delete;
    ~Win32CursorDisplay() override;

    void SetCursorVisible(bool visible) override;

private:
    bool hidden_ = false;
};

} // namespace platform
