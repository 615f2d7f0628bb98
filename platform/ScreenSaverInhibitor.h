#pragma once

#include <utility>
#include <vector>

namespace platform {

// Tells the desktop that a screensaver of ours is running, so that its own screensaver and
// power saving keep out of the way until we say it has stopped.
class ScreenSaverInhibitor {
public:
    virtual ~ScreenSaverInhibitor() = default;

    // Idempotent: saying the same twice changes nothing.
    virtual void SetSaverRunning(bool running) = 0;
};

// Passes the running flag on to several inhibitors, each keeping one kind of screensaver away.
class ScreenSaverInhibitorList final : public ScreenSaverInhibitor {
public:
    explicit ScreenSaverInhibitorList(std::vector<ScreenSaverInhibitor*> inhibitors)
        : inhibitors_(std::move(inhibitors))
    {
    }

    void SetSaverRunning(bool running) override
    {
        for (ScreenSaverInhibitor* inhibitor : inhibitors_)
            inhibitor->SetSaverRunning(running);
    }

private:
    std::vector<ScreenSaverInhibitor*> inhibitors_;
};

} // namespace platform
