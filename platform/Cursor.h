#pragma once

#include <cstdint>

namespace platform {

// Shows or hides the mouse pointer over the program's windows.
class CursorDisplay {
public:
    virtual ~CursorDisplay() = default;

    virtual void SetCursorVisible(bool visible) = 0;
};

// The desktop's show/hide counting of the pointer: every hide request must be matched by a
// show request before the pointer comes back. The count starts at 0, which shows the pointer;
// below 0 it is hidden. Surplus show requests only raise the count.
class CursorCounter {
public:
    explicit CursorCounter(CursorDisplay& display) : display_(display) {}

    void ShowCursor() { Change(+1); }
    void HideCursor() { Change(-1); }

    [[nodiscard]] int32_t Count() const { return count_; }
    [[nodiscard]] bool Visible() const { return count_ >= 0; }

private:
    void Change(int32_t delta);

    CursorDisplay& display_;
    int32_t count_ = 0;
};

} // namespace platform
