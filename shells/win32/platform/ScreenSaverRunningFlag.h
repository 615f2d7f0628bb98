#pragma once

#include "platform/ScreenSaverInhibitor.h"

namespace platform {

// Tells the system whether a screen saver runs, so that while it does the system starts no other
// one and keeps the task-switching keys from the desktop. One saver runs at a time (the instance
// lock sees to it), so a flag still set is simply cleared when the object goes.
class ScreenSaverRunningFlag final : public ScreenSaverInhibitor {
public:
    ScreenSaverRunningFlag() = default;
    ScreenSaverRunningFlag(const ScreenSaverRunningFlag&) = delete;
    ScreenSaverRunningFlag& operator=(const ScreenSaverRunningFlag&) = delete;
    ~ScreenSaverRunningFlag() override;

    void SetSaverRunning(bool running) override;

private:
    bool running_ = false;
};

} // namespace platform
