#pragma once

#include "platform/MainThread.h"
#include "shells/win32/platform/MessageWindow.h"

namespace platform {

// The main-thread call service inside a Win32 program: a queued call also wakes the main
// thread's message loop, which serves the queue when the main thread is idle in it. Waits keep
// serving only our own queue, so a Stop never runs timers or input handlers in the middle of its
// wait. Construct it on the main thread.
class Win32MainThread final : public MainThreadQueue {
public:
    Win32MainThread();

    // Serves the queue, then dispatches the messages waiting in the thread's message queue
    // (input, paint, timers) without waiting for more.
    void ProcessPendingEvents() override;

private:
    void CallQueued() override;

    MessageWindow window_;
};

} // namespace platform
