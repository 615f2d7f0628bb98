#pragma once

#include <chrono>
#include <cstdint>

// The processor time one thread has used, readable from any other thread while that thread runs.
// Each system has a form of its own: POSIX names a thread's clock by an id, Windows reads the
// times of a handle to the thread, which this clock then holds.
class TThreadCpuClock {
public:
    // A clock that reads zero.
    TThreadCpuClock() = default;
    ~TThreadCpuClock();
    TThreadCpuClock(TThreadCpuClock&& other) noexcept;
    TThreadCpuClock& operator=(TThreadCpuClock&& other) noexcept;
    TThreadCpuClock(const TThreadCpuClock&) = delete;
    TThreadCpuClock& operator=(const TThreadCpuClock&) = delete;

    // The clock of the calling thread; one that reads zero when the system gives none.
    [[nodiscard]] static TThreadCpuClock OfCallingThread();

    // The time the thread has used so far; zero when it cannot be read. Valid only while the
    // thread has not been joined.
    [[nodiscard]] std::chrono::nanoseconds Used() const;

private:
    explicit TThreadCpuClock(std::uintptr_t native) : native_(native), valid_(true) {}

    // The clock's id on POSIX, the thread's handle on Windows.
    std::uintptr_t native_ = 0;
    bool valid_ = false;
};
