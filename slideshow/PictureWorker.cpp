#include "slideshow/PictureWorker.h"

#include "platform/PictureLoader.h"
#include "slideshow/ThreadCpuClock.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Every thread whose work has not ended, given up or not.
std::atomic<int> workingThreads = 0;

// The threads of workers given up while they still read, kept to be joined once they end: a
// thread that has ended its work still tears down its thread-local state, which must not meet
// the program's own teardown. Never destroyed, as its threads may outlive every destructor.
struct TGivenUpThreads {
    std::mutex mutex;
    std::vector<std::thread> threads;
};

TGivenUpThreads& GivenUpThreads()
{
    static auto* const threads = new TGivenUpThreads;
    return *threads;
}

} // namespace

// Whatever the worker's thread and the main thread both touch. `mainThread` is cleared when the
// worker is given up, under the mutex, so the worker never reaches the service after that: the
// service may be gone by then.
struct TPictureWorker::TContext::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    platform::MainThread* mainThread = nullptr;
    std::atomic<bool> givenUp = false;
    // The worker's processor clock, while its work runs.
    bool working = false;
    TThreadCpuClock cpuClock;
    TDone done;
    bool finished = false; // main thread only
};

bool TPictureWorker::TContext::KeepReading() const { return !shared_->givenUp; }

void TPictureWorker::TContext::RunOnMainThread(std::function<void()> call) const
{
    // The call's outcome outlives this wait: a worker given up returns before the call is served.
    struct TOutcome {
        bool ran = false;
        std::exception_ptr failure;
    };
    const auto outcome = std::make_shared<TOutcome>();
    std::unique_lock lock(shared_->mutex);
    if (shared_->mainThread == nullptr)
        throw platform::TPictureError("the reading was given up");
    shared_->mainThread->PostToMainThread([shared = shared_, outcome, call = std::move(call)] {
        // On the main thread, where giving up happens too: a call served after that is dropped.
        if (shared->givenUp)
            return;
        std::exception_ptr failure;
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(shared->mutex);
            outcome->ran = true;
            outcome->failure = failure;
        }
        shared->answered.notify_all();
    });
    shared_->answered.wait(lock, [&] { return outcome->ran || shared_->mainThread == nullptr; });
    if (!outcome->ran)
        throw platform::TPictureError("the reading was given up");
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
}

TPictureWorker::TPictureWorker(platform::MainThread& mainThread)
{
    context_.shared_ = std::make_shared<TContext::Shared>();
    context_.shared_->mainThread = &mainThread;
}

TPictureWorker::~TPictureWorker()
{
    if (!thread_.joinable())
        return;
    GiveUp();
    const std::shared_ptr<TContext::Shared>& shared = context_.shared_;
    std::unique_lock lock(shared->mutex);
    if (!shared->working) {
        lock.unlock();
        thread_.join();
        return;
    }
    TGivenUpThreads& givenUp = GivenUpThreads();
    std::lock_guard threadsLock(givenUp.mutex);
    givenUp.threads.push_back(std::move(thread_));
}

// The work and what it captured are gone before the thread counts as ended.
void TPictureWorker::RunWork(const TContext& context, TWork work)
{
    const std::shared_ptr<TContext::Shared>& shared = context.shared_;
    bool succeeded = false;
    try {
        work(context);
        succeeded = true;
    } catch (...) {
        // A failed reading: `done` hears of it.
    }
    work = nullptr;
    std::lock_guard lock(shared->mutex);
    shared->working = false;
    if (shared->mainThread == nullptr)
        return;
    shared->mainThread->PostToMainThread([shared, succeeded] {
        if (shared->givenUp)
            return;
        shared->finished = true;
        if (shared->done)
            shared->done(succeeded);
    });
}

void TPictureWorker::Start(TWork work, TDone done)
{
    const std::shared_ptr<TContext::Shared>& shared = context_.shared_;
    shared->done = std::move(done);
    shared->working = true;
    ++workingThreads;
    try {
        thread_ = std::thread([context = context_, work = std::move(work)]() mutable {
            {
                std::lock_guard lock(context.shared_->mutex);
                context.shared_->cpuClock = TThreadCpuClock::OfCallingThread();
            }
            RunWork(context, std::move(work));
            --workingThreads;
        });
    } catch (...) {
        shared->working = false;
        --workingThreads;
        throw;
    }
}

bool TPictureWorker::Finished() const
{
    const TContext::Shared& shared = *context_.shared_;
    return shared.finished || shared.givenUp;
}

void TPictureWorker::GiveUp()
{
    TContext::Shared& shared = *context_.shared_;
    {
        std::lock_guard lock(shared.mutex);
        shared.givenUp = true;
        shared.mainThread = nullptr;
    }
    shared.answered.notify_all();
}

std::chrono::nanoseconds TPictureWorker::CpuTime() const
{
    TContext::Shared& shared = *context_.shared_;
    std::lock_guard lock(shared.mutex);
    return shared.working ? shared.cpuClock.Used() : std::chrono::nanoseconds{};
}

bool TPictureWorker::EndedWorkersJoined()
{
    if (workingThreads > 0)
        return false;
    TGivenUpThreads& givenUp = GivenUpThreads();
    std::lock_guard lock(givenUp.mutex);
    for (std::thread& thread : givenUp.threads)
        thread.join();
    givenUp.threads.clear();
    return true;
}

int TPictureWorker::EndOfRun(int result)
{
    if (EndedWorkersJoined())
        return result;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(result);
}
