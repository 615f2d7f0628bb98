#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

uint32_t SystemClock::TickCount() const
{
    auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    // Keeping the low 32 bits is the wrap the interface promises.
    return static_cast<uint32_t>(milliseconds);
}

void SystemClock::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace platform
