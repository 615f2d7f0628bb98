#pragma once

namespace platform {

// Tells the desktop that a screensaver of ours is running, so that its own screensaver and
// power saving keep out of the way until we say it has stopped.
class ScreenSaverInhibitor {
public:
    virtual ~ScreenSaverInhibitor() = default;

    // Idempotent: saying the same twice changes nothing.
    virtual void SetSaverRunning(bool running) = 0;
};

} // namespace platform
