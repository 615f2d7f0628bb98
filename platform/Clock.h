#pragma once

#include <cstdint>

namespace platform {

// A source of millisecond ticks. TickCount wraps at 32 bits, so callers measure intervals by
// unsigned subtraction (now - start), which stays right across a wrap.
class Clock {
public:
    virtual ~Clock() = default;

    [[nodiscard]] virtual uint32_t TickCount() const = 0;
    // Blocks the calling thread for about `milliseconds`.
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// The monotonic clock of the machine: unaffected by changes of the time of day.
class SystemClock final : public Clock {
public:
    [[nodiscard]] uint32_t TickCount() const override;
    void Sleep(uint32_t milliseconds) override;
};

} // namespace platform
