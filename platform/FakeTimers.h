#pragma once

#include "platform/FakeClock.h"
#include "platform/Timer.h"

#include <vector>

namespace platform {

// Timers for tests, driven by a FakeClock: nothing fires until Advance moves the clock past a
// timer's due time. Main thread only.
class FakeTimerService final : public TimerService {
public:
    explicit FakeTimerService(FakeClock& clock) : clock_(clock) {}
    FakeTimerService(const FakeTimerService&) = delete;
    FakeTimerService& operator=(const FakeTimerService&) = delete;

    [[nodiscard]] std::unique_ptr<Timer> CreateTimer() override;

    // Moves the clock on by `milliseconds`, firing every timer that falls due on the way in the
    // order of its due times, with the clock standing at that due time while it fires.
    void Advance(uint32_t milliseconds);

private:
    class FakeTimer;
    friend class FakeTimer;

    // The enabled timer that falls due first, with the time left until then; nullptr if none.
    [[nodiscard]] FakeTimer* NextDue(uint32_t& remaining) const;

    FakeClock& clock_;
    std::vector<FakeTimer*> timers_;
};

} // namespace platform
