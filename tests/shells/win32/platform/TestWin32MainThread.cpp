#include "shells/win32/platform/Win32MainThread.h"
#include "shells/win32/platform/Win32Timer.h"

#include "tests/shells/win32/platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// A worker's calls reach the main thread while it sits in a plain Win32 message loop, knowing
// nothing of the queue; a failure goes back to the worker.
TEST(Win32MainThread, TheMessageLoopRunsAWorkersCallsAndHandsBackTheirFailures)
{
    platform::Win32MainThread mainThread;
    bool ranOnMainThread = false;
    bool failureReachedWorker = false;
    std::atomic<bool> workerDone = false;
    std::thread worker([&] {
        mainThread.RunOnMainThread([&] { ranOnMainThread = mainThread.IsMainThread(); });
        try {
            mainThread.RunOnMainThread([] { throw std::runtime_error("step failed"); });
        } catch (const std::runtime_error&) {
            failureReachedWorker = true;
        }
        mainThread.PostToMainThread([&] { workerDone = true; });
    });
    const bool served = RunMessageLoopUntil([&] { return workerDone.load(); });
    if (!served)
        mainThread.WaitServing([&] { return workerDone.load(); }); // Lets the worker end.
    worker.join();

    EXPECT_TRUE(served);
    EXPECT_TRUE(ranOnMainThread);
    EXPECT_TRUE(failureReachedWorker);
}

TEST(Win32MainThread, WaitingServesTheWorkersCalls)
{
    platform::Win32MainThread mainThread;
    int steps = 0;
    bool done = false;
    std::thread worker([&] {
        for (int step = 0; step < 5; ++step)
            mainThread.RunOnMainThread([&] { ++steps; });
        mainThread.PostToMainThread([&] { done = true; });
    });
    mainThread.WaitServing([&] { return done; });
    worker.join();
    EXPECT_EQ(steps, 5);
    // The wake-ups the calls left in the message queue find nothing more to do.
    mainThread.ProcessPendingEvents();
    EXPECT_EQ(steps, 5);
}

// A pass serves the queue and dispatches the thread's waiting messages, a timer's tick among them,
// and leaves the request to end for the program's own loop.
TEST(Win32MainThread, ProcessingEventsServesTheQueueAndTheMessagesButKeepsTheQuitRequest)
{
    platform::Win32MainThread mainThread;
    platform::Win32TimerService timers;
    int ticks = 0;
    const auto timer = timers.CreateTimer();
    timer->SetInterval(10);
    timer->OnTimer = [&] { ++ticks; };
    int calls = 0;
    std::thread([&] { mainThread.PostToMainThread([&] { ++calls; }); }).join();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    mainThread.ProcessPendingEvents();
    EXPECT_EQ(calls, 1);
    EXPECT_GE(ticks, 1);

    timer->SetEnabled(false);
    std::thread([&] { mainThread.PostToMainThread([&] { ++calls; }); }).join();
    ::PostQuitMessage(3);
    mainThread.ProcessPendingEvents();
    EXPECT_EQ(calls, 2);
    MSG message;
    ASSERT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
}

} // namespace
