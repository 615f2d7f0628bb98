#pragma once

namespace platform {

// Tells the system that a screen saver runs for as long as it lives, so that it starts no other
// one and keeps the task-switching keys from the desktop. One saver runs at a time (the instance
// lock sees to it), so the flag is simply cleared at the end.
class ScreenSaverRunningFlag {
public:
    ScreenSaverRunningFlag();
    ScreenSaverRunningFlag(const ScreenSaverRunningFlag&) = delete;
    ScreenSaverRunningFlag& operator=(const ScreenSaverRunningFlag&) = delete;
    ~ScreenSaverRunningFlag();
};

} // namespace platform
