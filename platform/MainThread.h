#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Running code on the main (user-interface) thread. Everything that touches bitmaps, events or
// the screen runs there; a worker thread only asks for it to be done. Whenever the main thread
// waits for a worker, it must keep serving the worker's requests: a plain blocking wait would
// deadlock against a worker that is itself waiting for its request to be run.
class MainThread {
public:
    virtual ~MainThread() = default;

    [[nodiscard]] virtual bool IsMainThread() const = 0;

    // Runs `call` on the main thread and blocks until it has finished. A failure thrown by the
    // call is handed back and rethrown here. On the main thread itself the call runs at once.
    virtual void RunOnMainThread(std::function<void()> call) = 0;
    // Queues `call` for the main thread and returns at once. A posted call has nobody to hand a
    // failure back to: whatever it throws is dropped.
    virtual void PostToMainThread(std::function<void()> call) = 0;

    // Main thread only: serves queued calls until `done` holds. `done` is checked before
    // waiting and after every served call, so it must turn true through such a call (or
    // already be true).
    virtual void WaitServing(const std::function<bool()>& done) = 0;
    // Main thread only: serves the calls queued so far and the pending user-interface events
    // (input, paint, timers) without waiting for more.
    virtual void ProcessPendingEvents() = 0;
};

// The service as a queue that the main thread serves whenever it waits or processes events.
// The thread that constructs it is the main thread. Tests use it as it stands; a shell derives
// from it to have its own event loop serve the queue too.
class MainThreadQueue : public MainThread {
public:
    MainThreadQueue();

    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    [[nodiscard]] bool IsMainThread() const override;
    void RunOnMainThread(std::function<void()> call) override;
    void PostToMainThread(std::function<void()> call) override;
    void WaitServing(const std::function<bool()>& done) override;
    void ProcessPendingEvents() override;

protected:
    // Called on the queuing thread after a call was added; a shell wakes its event loop here.
    virtual void CallQueued() {}
    // Runs the calls queued at this moment; one queued while they run waits for the next time.
    void ServeQueuedCalls();

private:
    // The state a blocked caller waits on; it lives on that caller's stack.
    struct BlockingCallState {
        bool finished = false;
        std::exception_ptr failure;
    };
    struct QueuedCall {
        std::function<void()> call;
        BlockingCallState* waiter = nullptr; // none for a posted call
    };

    void Enqueue(QueuedCall queued);
    void Run(QueuedCall& queued);

    const std::thread::id mainThreadId_;
    std::mutex mutex_;
    std::condition_variable callQueued_;
    std::condition_variable callFinished_;
    std::deque<QueuedCall> queue_;
};

} // namespace platform
