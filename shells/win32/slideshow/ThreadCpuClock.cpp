#include "slideshow/ThreadCpuClock.h"

#include <windows.h>

#include <utility>

namespace {

HANDLE HandleOf(std::uintptr_t native) { return reinterpret_cast<HANDLE>(native); }

// FILETIME counts in units of 100 ns.
std::chrono::nanoseconds Duration(const FILETIME& time)
{
    const uint64_t units = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return std::chrono::nanoseconds(units * 100);
}

} // namespace

TThreadCpuClock::~TThreadCpuClock()
{
    if (valid_)
        ::CloseHandle(HandleOf(native_));
}

TThreadCpuClock::TThreadCpuClock(TThreadCpuClock&& other) noexcept
    : native_(other.native_), valid_(std::exchange(other.valid_, false))
{
}

TThreadCpuClock& TThreadCpuClock::operator=(TThreadCpuClock&& other) noexcept
{
    if (this != &other) {
        if (valid_)
            ::CloseHandle(HandleOf(native_));
        native_ = other.native_;
        valid_ = std::exchange(other.valid_, false);
    }
    return *this;
}

TThreadCpuClock TThreadCpuClock::OfCallingThread()
{
    // GetCurrentThread gives a stand-in that means "the caller" wherever it is used: another
    // thread reading the times needs a real handle, which also keeps them readable after the end.
    HANDLE thread = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &thread,
                           THREAD_QUERY_LIMITED_INFORMATION, FALSE, 0))
        return {};
    return TThreadCpuClock(reinterpret_cast<std::uintptr_t>(thread));
}

std::chrono::nanoseconds TThreadCpuClock::Used() const
{
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!valid_ || !::GetThreadTimes(HandleOf(native_), &created, &exited, &kernel, &user))
        return {};
    return Duration(kernel) + Duration(user);
}
