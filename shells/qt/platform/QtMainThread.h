#pragma once

#include "platform/MainThread.h"

#include <QObject>

namespace platform {

// The main-thread call service inside a Qt program: queued calls are also served by the Qt
// event loop when the main thread is idle in it. Waits keep serving only our own queue, so a
// Stop never runs timers or input handlers in the middle of its wait. Construct it on the main
// thread once the application object exists.
class QtMainThread final : public MainThreadQueue {
public:
    QtMainThread() = default;

    // Serves the queue, then lets Qt deliver its pending events.
    void ProcessPendingEvents() override;

private:
    void CallQueued() override;

    // Lives on the main thread; calls queued to it are dropped if this object goes first.
    QObject context_;
};

} // namespace platform
