#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class TCustomVeskoscreen;

// The worker of a threaded transition. It only paces the steps: each step runs on the main
// thread through the main-thread call service, and the worker waits for it. When its loop ends
// it posts the component's termination handling to the main thread as its last act; the
// component then destroys it, which joins the already finished thread.
class TAnimateThread {
public:
    // Starts the thread at once. Its steps are due Delay apart from `scheduleStart`, a tick count.
    TAnimateThread(TCustomVeskoscreen& target, uint32_t scheduleStart);
    ~TAnimateThread();

    TAnimateThread(const TAnimateThread&) = delete;
    TAnimateThread& operator=(const TAnimateThread&) = delete;

    // Asks the loop to end at its next check. Any thread may call it.
    void Terminate() { terminated_ = true; }

    TCustomVeskoscreen& Target;

private:
    void Execute();
    void StepLoop();

    // Read on the main thread at construction: the worker never reads the component's fields.
    const uint8_t priority_;
    const uint32_t scheduleStart_;
    std::atomic<bool> terminated_ = false;
    std::thread thread_; // last, so it starts on a fully built object
};
