#pragma once

#include "platform/Clock.h"

#include <atomic>

namespace platform {

// A clock that moves only when told to, for tests. Sleep returns at once after moving the clock
// forward by the time asked for, so code that paces itself runs at full speed and the times it
// sees stay exact. Every member may be called from any thread.
class FakeClock final : public Clock {
public:
    explicit FakeClock(uint32_t start = 0) : now_(start) {}

    [[nodiscard]] uint32_t TickCount() const override
    {
        return now_.fetch_add(autoAdvance_.load());
    }
    void Sleep(uint32_t milliseconds) override { Advance(milliseconds); }

    void Advance(uint32_t milliseconds) { now_ += milliseconds; }
    // Makes every TickCount reading move the clock on by `milliseconds` afterwards, so a loop
    // that spins until time has passed ends without a second thread advancing the clock.
    void SetAutoAdvance(uint32_t milliseconds) { autoAdvance_ = milliseconds; }

private:
    mutable std::atomic<uint32_t> now_;
    std::atomic<uint32_t> autoAdvance_ = 0;
};

} // namespace platform
