#pragma once

#include "platform/Timer.h"
#include "shells/win32/platform/MessageWindow.h"

#include <unordered_map>

namespace platform {

// Timers of the system's own (SetTimer) on a message-only window, ticking through the message
// loop of the thread that made the service: make it on the main thread. The service must outlive
// its timers.
class Win32TimerService final : public TimerService {
public:
    Win32TimerService();

    [[nodiscard]] std::unique_ptr<Timer> CreateTimer() override;

private:
    class Win32Timer;

    // Every start of a timer takes a number never used before: a tick the system had already
    // queued for an earlier start, or for a timer since destroyed, then finds nobody and is
    // dropped, so restarting really starts the count again and a destroyed timer never fires.
    UINT_PTR Start(Win32Timer& timer, uint32_t milliseconds);
    void Stop(UINT_PTR id);
    bool Tick(UINT_PTR id);

    std::unordered_map<UINT_PTR, Win32Timer*> running_;
    UINT_PTR lastId_ = 0;
    MessageWindow window_; // Last: its messages reach the members above.
};

} // namespace platform
