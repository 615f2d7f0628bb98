/*
 * Wraps a POSIX per-thread CPU clock id. OfCallingThread captures the caller's clock and Used
 * reads it. A move hands the id over and leaves the source invalid, so it reads zero.
 */
#include "slideshow/ThreadCpuClock.h"

#include <pthread.h>
#include <time.h>

#include <utility>

TThreadCpuClock::~TThreadCpuClock() = default;

TThreadCpuClock::TThreadCpuClock(TThreadCpuClock&& other) noexcept
    : native_(other.native_), valid_(std::exchange(other.valid_, false))
{
}

TThreadCpuClock& TThreadCpuClock::operator=(TThreadCpuClock&& other) noexcept
{
    native_ = other.native_;
    valid_ = std::exchange(other.valid_, false);
    return *this;
}

TThreadCpuClock TThreadCpuClock::OfCallingThread()
{
    clockid_t clock{};
    if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
        return {};
    return TThreadCpuClock(static_cast<std::uintptr_t>(clock));
}

std::chrono::nanoseconds TThreadCpuClock::Used() const
{
    timespec used{};
    if (!valid_ || clock_gettime(static_cast<clockid_t>(native_), &used) != 0)
        return {};
    // For example, 2 s and 500000000 ns give 2500000000 ns.
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}
