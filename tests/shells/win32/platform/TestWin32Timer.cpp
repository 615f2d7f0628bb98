#include "shells/win32/platform/Win32Timer.h"

#include "tests/shells/win32/platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

class Win32TimerTest : public testing::Test {
protected:
    // A timer counting its ticks, and noting whether each ran on the thread that made it.
    std::unique_ptr<platform::Timer> CountingTimer(int& ticks, uint32_t interval)
    {
        auto timer = service_.CreateTimer();
        timer->SetInterval(interval);
        timer->OnTimer = [&ticks, this] {
            ++ticks;
            onMainThread_ = onMainThread_ && std::this_thread::get_id() == mainThread_;
        };
        return timer;
    }

    // Lets the system queue the ticks of short timers without dispatching them: what the
    // service then does to its timers meets ticks already waiting in the message queue.
    static void LetTicksQueueUp() { std::this_thread::sleep_for(60ms); }

    const std::thread::id mainThread_ = std::this_thread::get_id();
    bool onMainThread_ = true;
    platform::Win32TimerService service_;
};

TEST_F(Win32TimerTest, ANewTimerRunsEverySecondAndTicksRepeatedlyOnTheMainThread)
{
    const auto fresh = service_.CreateTimer();
    EXPECT_EQ(fresh->Interval(), 1000u);
    EXPECT_TRUE(fresh->Enabled());

    int ticks = 0;
    const auto timer = CountingTimer(ticks, 15);
    EXPECT_TRUE(RunMessageLoopUntil([&] { return ticks >= 3; }));
    EXPECT_TRUE(onMainThread_);
}

TEST_F(Win32TimerTest, AnIntervalOfZeroOrADisabledTimerNeverTicks)
{
    int zeroTicks = 0;
    const auto zero = CountingTimer(zeroTicks, 0);
    int disabledTicks = 0;
    const auto disabled = CountingTimer(disabledTicks, 15);
    disabled->SetEnabled(false);
    RunMessageLoopFor(200ms);
    EXPECT_EQ(zeroTicks, 0);
    EXPECT_EQ(disabledTicks, 0);
    EXPECT_TRUE(zero->Enabled());

    // Given an interval, the same timer ticks.
    zero->SetInterval(15);
    EXPECT_TRUE(RunMessageLoopUntil([&] { return zeroTicks >= 1; }));
}

// Restarting drops the count already running, ticks the system had queued for it included.
TEST_F(Win32TimerTest, EnablingOrChangingTheIntervalStartsTheCountAgain)
{
    struct Restart {
        const char* name;
        void (*apply)(platform::Timer&);
    };
    const Restart restarts[] = {
        {"a new interval", [](platform::Timer& timer) { timer.SetInterval(400); }},
        {"disabled and enabled",
         [](platform::Timer& timer) {
             timer.SetEnabled(false);
             timer.SetInterval(400);
             timer.SetEnabled(true);
         }},
    };
    for (const Restart& restart : restarts) {
        int ticks = 0;
        const auto timer = CountingTimer(ticks, 10);
        LetTicksQueueUp();
        const auto restarted = std::chrono::steady_clock::now();
        restart.apply(*timer);
        ASSERT_TRUE(RunMessageLoopUntil([&] { return ticks >= 1; })) << restart.name;
        // The system's clock counts in steps of up to 16 ms, so its 400 may be our 384.
        EXPECT_GE(std::chrono::steady_clock::now() - restarted, 384ms) << restart.name;
    }
}

TEST_F(Win32TimerTest, ADestroyedTimerNeverTicksAgain)
{
    int goneTicks = 0;
    auto gone = CountingTimer(goneTicks, 10);
    int keptTicks = 0;
    const auto kept = CountingTimer(keptTicks, 10);
    LetTicksQueueUp();
    gone.reset();
    EXPECT_TRUE(RunMessageLoopUntil([&] { return keptTicks >= 3; }));
    EXPECT_EQ(goneTicks, 0);
}

TEST_F(Win32TimerTest, TheHandlerMayChangeItsOwnTimer)
{
    int ticks = 0;
    const auto timer = CountingTimer(ticks, 10);
    timer->OnTimer = [&] {
        ++ticks;
        timer->SetEnabled(false);
    };
    EXPECT_TRUE(RunMessageLoopUntil([&] { return ticks >= 1; }));
    RunMessageLoopFor(100ms);
    EXPECT_EQ(ticks, 1);
}

} // namespace
