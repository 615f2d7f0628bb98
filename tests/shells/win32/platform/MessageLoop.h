#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

// A plain Win32 message loop for the tests: dispatches the thread's messages until `done` holds
// or `limit` has passed, and answers whether `done` came to hold. The limit only keeps a broken
// service from hanging the test; a slow machine reaches `done` all the same.
inline bool RunMessageLoopUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return false;
        // Also wakes for messages that wait in the queue already, which a peek made by the code
        // under test may have seen: the plain wait sleeps through those to its limit.
        ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (!done() && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return true;
}

// Dispatches the thread's messages for `duration`.
inline void RunMessageLoopFor(std::chrono::milliseconds duration)
{
    (void)RunMessageLoopUntil([] { return false; }, duration);
}
