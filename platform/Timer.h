#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A repeating timer that fires on the main thread. A new timer is enabled with an interval of
// 1000 ms. Enabling it, or changing its interval while it is enabled, starts the count again
// from now. An interval of 0 never fires: such a timer is as good as stopped, which the
// slideshow relies on for an interval of 0 seconds.
class Timer {
public:
    virtual ~Timer() = default;

    virtual void SetInterval(uint32_t milliseconds) = 0;
    [[nodiscard]] virtual uint32_t Interval() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    [[nodiscard]] virtual bool Enabled() const = 0;

    // Called at every tick; it may change or destroy nothing but the timer's settings.
    std::function<void()> OnTimer;
};

// A timer on the system's own: keeps the interval and the enabled state as every system's timer
// does, and has the system start or stop its count when they change.
class SystemTimer : public Timer {
public:
    void SetInterval(uint32_t milliseconds) final
    {
        interval_ = milliseconds;
        Apply();
    }
    [[nodiscard]] uint32_t Interval() const final { return interval_; }
    void SetEnabled(bool enabled) final
    {
        if (enabled == enabled_)
            return;
        enabled_ = enabled;
        Apply();
    }
    [[nodiscard]] bool Enabled() const final { return enabled_; }

protected:
    // Whether the system is to count at all: a system timer of interval 0 would fire as fast as
    // the system allows, where ours never fires.
    [[nodiscard]] bool Counts() const { return enabled_ && interval_ > 0; }
    // Stops the system's count and, if the timer Counts, starts a new one from now. The system's
    // form calls it once more when it is made.
    virtual void Apply() = 0;
    void Fire()
    {
        if (OnTimer)
            OnTimer();
    }

private:
    uint32_t interval_ = 1000;
    bool enabled_ = true;
};

// Makes timers. A timer stops for good when it is destroyed.
class TimerService {
public:
    virtual ~TimerService() = default;

    [[nodiscard]] virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

} // namespace platform
