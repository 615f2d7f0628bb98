/*
 * Tests a queue that serves calls on the test's own thread for a worker. RunOnMainThread blocks
 * the worker and throws the call's failure back to it. PostToMainThread returns at once and drops
 * its call's failure. WaitServing and ProcessPendingEvents run the calls that are queued.
 */
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

TEST(MainThreadQueue, RunsAWorkersCallOnTheMainThreadAndHandsBackItsFailure)
{
    platform::MainThreadQueue mainThread;
    bool ranOnMainThread = false;
    bool failureReachedWorker = false;
    bool workerDone = false;
    std::thread worker([&] {
        mainThread.RunOnMainThread([&] { ranOnMainThread = mainThread.IsMainThread(); });
        try {
            mainThread.RunOnMainThread([] { throw std::runtime_error("step failed"); });
        } catch (const std::runtime_error&) {
            failureReachedWorker = true;
        }
        // This is posted, not run, so the worker ends without waiting; workerDone turns true only
        // once the queue has served this call.
        mainThread.PostToMainThread([&] { workerDone = true; });
    });
    // This keeps serving queued calls on this thread until the condition holds; joining afterwards
    // keeps the captured flags alive while the worker runs.
    mainThread.WaitServing([&] { return workerDone; });
    worker.join();

    EXPECT_TRUE(ranOnMainThread);
    EXPECT_TRUE(failureReachedWorker);
}

TEST(MainThreadQueue, OnTheMainThreadACallRunsAtOnce)
{
    platform::MainThreadQueue mainThread;
    int calls = 0;
    mainThread.RunOnMainThread([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // Nothing was queued, so a wait whose condition already holds returns without blocking.
    mainThread.WaitServing([] { return true; });
}

TEST(MainThreadQueue, ProcessingEventsServesQueuedCallsAndDropsAPostedCallsFailure)
{
    platform::MainThreadQueue mainThread;
    int served = 0;
    std::thread worker([&] {
        mainThread.PostToMainThread([] { throw std::runtime_error("nobody to tell"); });
        mainThread.PostToMainThread([&] { ++served; });
    });
    // After the join both calls are queued; the throwing one comes first, yet the next one still
    // runs.
    worker.join();
    EXPECT_NO_THROW(mainThread.ProcessPendingEvents());
    EXPECT_EQ(served, 1);
}

} // namespace
