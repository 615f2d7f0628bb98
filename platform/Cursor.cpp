/*
 * Moves the show/hide count and tells the display only when visibility actually changes.
 */
#include "platform/Cursor.h"

namespace platform {

void CursorCounter::Change(int32_t delta)
{
    const bool wasVisible = Visible();
    count_ += delta;
    // A show request taking the count from -1 to 0 shows the pointer, while one taking it from 0
    // to 1 sends nothing.
    if (Visible() != wasVisible)
        display_.SetCursorVisible(Visible());
}

} // namespace platform
