/*
 * Checks that platform::SetCurrentThreadPriority gives the calling thread the Windows priority
 * that matches each ThreadPriorityLevel, read back with GetThreadPriority. It also checks that no
 * other thread is changed.
 */
#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <thread>
#include <utility>

// Every level reaches the calling thread, and only it, as the Windows priority of the same rank.
TEST(ThreadPriority, EachLevelGivesTheCallingThreadTheWindowsPriorityOfItsRank)
{
    using platform::ThreadPriorityLevel;
    const std::pair<ThreadPriorityLevel, int> cases[] = {
        {ThreadPriorityLevel::Idle, THREAD_PRIORITY_IDLE},
        {ThreadPriorityLevel::Lowest, THREAD_PRIORITY_LOWEST},
        {ThreadPriorityLevel::Lower, THREAD_PRIORITY_BELOW_NORMAL},
        {ThreadPriorityLevel::Normal, THREAD_PRIORITY_NORMAL},
        {ThreadPriorityLevel::Higher, THREAD_PRIORITY_ABOVE_NORMAL},
        {ThreadPriorityLevel::Highest, THREAD_PRIORITY_HIGHEST},
        {ThreadPriorityLevel::TimeCritical, THREAD_PRIORITY_TIME_CRITICAL},
    };
    // The levels are set on a separate thread so the test's own thread keeps its priority. The
    // check after join then shows that no level reached it.
    std::thread worker([&cases] {
        for (const auto& [level, expected] : cases) {
            platform::SetCurrentThreadPriority(level);
            EXPECT_EQ(::GetThreadPriority(::GetCurrentThread()), expected) << static_cast<int>(level);
        }
    });
    worker.join();
    EXPECT_EQ(::GetThreadPriority(::GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}
