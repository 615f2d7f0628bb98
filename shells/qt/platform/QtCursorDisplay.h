#pragma once

#include "platform/Cursor.h"

namespace platform {

// Hides the pointer over every window of the application by a blank override cursor.
class QtCursorDisplay final : public CursorDisplay {
public:
    QtCursorDisplay() = default;
    QtCursorDisplay(const QtCursorDisplay&) = delete;
    QtCursorDisplay& operator=(const QtCursorDisplay&) = delete;
    ~QtCursorDisplay() override;

    void SetCursorVisible(bool visible) override;

private:
    bool hidden_ = false;
};

} // namespace platform
