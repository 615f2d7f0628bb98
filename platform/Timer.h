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

// Makes timers. A timer stops for good when it is destroyed.
class TimerService {
public:
    virtual ~TimerService() = default;

    [[nodiscard]] virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

} // namespace platform
