/*
 * Calls from workers go into one deque guarded by mutex_, and the main thread takes them out
 * whenever it serves. A blocking caller hands a pointer to state on its own stack with the call
 * and sleeps on callFinished_ until Run marks that state finished; callQueued_ wakes a main thread
 * parked in WaitServing.
 */
#include "platform/MainThread.h"

#include <utility>

namespace platform {

MainThreadQueue::MainThreadQueue() : mainThreadId_(std::this_thread::get_id()) {}

bool MainThreadQueue::IsMainThread() const { return std::this_thread::get_id() == mainThreadId_; }

void MainThreadQueue::RunOnMainThread(std::function<void()> call)
{
    // Running inline avoids waiting on a queue that only this thread could serve.
    if (IsMainThread()) {
        call();
        return;
    }
    BlockingCallState state;
    Enqueue({std::move(call), &state});
    {
        std::unique_lock lock(mutex_);
        // finished is read under mutex_, as Run writes it, and the predicate keeps spurious
        // wakeups out.
        callFinished_.wait(lock, [&state] { return state.finished; });
    }
    if (state.failure)
        std::rethrow_exception(state.failure);
}

void MainThreadQueue::PostToMainThread(std::function<void()> call) { Enqueue({std::move(call), nullptr}); }

void MainThreadQueue::Enqueue(QueuedCall queued)
{
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(queued));
    }
    callQueued_.notify_all();
    CallQueued();
}

void MainThreadQueue::Run(QueuedCall& queued)
{
    std::exception_ptr failure;
    try {
        queued.call();
    } catch (...) {
        // Catching everything keeps a throwing call from escaping the serving loop.
        failure = std::current_exception();
    }
    if (queued.waiter == nullptr)
        return; // A posted call's failure has no one to go to.
    {
        std::lock_guard lock(mutex_);
        queued.waiter->failure = failure;
        queued.waiter->finished = true;
    }
    // Several callers may wait on callFinished_ at once, each for its own state, so all are woken
    // and each rechecks.
    callFinished_.notify_all();
}

void MainThreadQueue::ServeQueuedCalls()
{
    // Only as many as were queued on entry: a worker that queues its next call while this one
    // runs would otherwise keep the caller here for as long as it steps.
    size_t pending = 0;
    {
        std::lock_guard lock(mutex_);
        pending = queue_.size();
    }
    for (; pending > 0; --pending) {
        QueuedCall next;
        {
            std::lock_guard lock(mutex_);
            // A served call may itself serve the queue and empty it, so the count is only an upper
            // bound.
            if (queue_.empty())
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        Run(next);
    }
}

void MainThreadQueue::WaitServing(const std::function<bool()>& done)
{
    while (!done()) {
        QueuedCall next;
        {
            std::unique_lock lock(mutex_);
            callQueued_.wait(lock, [this] { return !queue_.empty(); });
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        Run(next);
    }
}

void MainThreadQueue::ProcessPendingEvents() { ServeQueuedCalls(); }

} // namespace platform
