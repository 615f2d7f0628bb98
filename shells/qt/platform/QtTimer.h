#pragma once

#include "platform/Timer.h"

namespace platform {

// Timers on Qt's event loop, firing on the thread that created them (the main thread).
class QtTimerService final : public TimerService {
public:
    [[nodiscard]] std::unique_ptr<Timer> CreateTimer() override;
};

} // namespace platform
