#pragma once

#include "Process.h"
#include "XDisplay.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>

// Waits and pixel checks shared by the end-to-end tests.

// Whether two 0xRRGGBB colours differ by at most `tolerance` in each channel.
inline bool Near(uint32_t a, uint32_t b, int tolerance = 24)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

inline int MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Whether `condition` holds within `timeout`, stretched for this build by SlowBuildAllowance,
// asked every 25 ms.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + SlowBuildAllowance(timeout);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

inline int CountPixels(const XDisplay::Image& image, const std::function<bool(uint32_t)>& matches)
{
    int count = 0;
    for (const uint32_t pixel : image.pixels)
        count += matches(pixel) ? 1 : 0;
    return count;
}
