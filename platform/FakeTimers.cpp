/*
 * Each fake timer registers itself with the service for its lifetime and counts its due time from
 * the clock reading at its last restart. Advance keeps asking NextDue for the armed timer due
 * soonest, moves the clock exactly to that moment and fires it, which restarts it, then moves the
 * clock the rest of the way.
 */
#include "platform/FakeTimers.h"

#include <algorithm>
#include <limits>

namespace platform {

class FakeTimerService::FakeTimer final : public Timer {
public:
    explicit FakeTimer(FakeTimerService& service) : service_(service) { service_.timers_.push_back(this); }
    ~FakeTimer() override { std::erase(service_.timers_, this); }

    void SetInterval(uint32_t milliseconds) override
    {
        interval_ = milliseconds;
        Restart();
    }
    [[nodiscard]] uint32_t Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override
    {
        if (enabled == enabled_)
            return;
        enabled_ = enabled;
        Restart();
    }
    [[nodiscard]] bool Enabled() const override { return enabled_; }

    // An interval of 0 leaves a timer enabled but never due.
    [[nodiscard]] bool Armed() const { return enabled_ && interval_ > 0; }
    [[nodiscard]] uint32_t Remaining() const
    {
        const uint32_t elapsed = service_.clock_.TickCount() - startedAt_;
        // Unsigned subtraction keeps elapsed right across a wrap of the tick count; an overdue
        // timer reports 0.
        return elapsed >= interval_ ? 0 : interval_ - elapsed;
    }
    void Fire()
    {
        // Restarting before the handler lets the handler set a new interval or disable the timer
        // without that being overwritten.
        Restart();
        if (OnTimer)
            OnTimer();
    }

private:
    void Restart() { startedAt_ = service_.clock_.TickCount(); }

    FakeTimerService& service_;
    uint32_t interval_ = 1000;
    bool enabled_ = true;
    uint32_t startedAt_ = 0;
};

std::unique_ptr<Timer> FakeTimerService::CreateTimer() { return std::make_unique<FakeTimer>(*this); }

FakeTimerService::FakeTimer* FakeTimerService::NextDue(uint32_t& remaining) const
{
    FakeTimer* next = nullptr;
    remaining = std::numeric_limits<uint32_t>::max();
    for (FakeTimer* timer : timers_) {
        // Strict less-than gives a tie to the timer registered first.
        if (timer->Armed() && timer->Remaining() < remaining) {
            remaining = timer->Remaining();
            next = timer;
        }
    }
    return next;
}

void FakeTimerService::Advance(uint32_t milliseconds)
{
    // Time is measured from the start rather than counted down, because a timer's handler may
    // itself move the clock (a transition stepped with the fake clock does).
    const uint32_t start = clock_.TickCount();
    const auto left = [&] {
        const uint32_t passed = clock_.TickCount() - start;
        return passed >= milliseconds ? 0 : milliseconds - passed;
    };
    uint32_t remaining = 0;
    // A timer due exactly at the end still fires. Example: a 1000 ms timer restarted at 0 and
    // Advance(2500) fires at 1000 and at 2000, then the clock moves 500 more to 2500.
    for (FakeTimer* next = NextDue(remaining); next != nullptr && remaining <= left();
         next = NextDue(remaining)) {
        clock_.Advance(remaining);
        next->Fire();
    }
    clock_.Advance(left());
}

} // namespace platform
