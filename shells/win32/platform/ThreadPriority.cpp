/*
 * Maps the program's own thread priority levels onto the Windows ones and applies them to the
 * calling thread.
 */
#include "platform/ThreadPriority.h"

#include <windows.h>

namespace platform {

namespace {

int WindowsPriorityFor(ThreadPriorityLevel level)
{
    switch (level) {
    case ThreadPriorityLevel::Idle:
        return THREAD_PRIORITY_IDLE;
    case ThreadPriorityLevel::Lowest:
        return THREAD_PRIORITY_LOWEST;
    case ThreadPriorityLevel::Lower:
        return THREAD_PRIORITY_BELOW_NORMAL;
    case ThreadPriorityLevel::Normal:
        return THREAD_PRIORITY_NORMAL;
    case ThreadPriorityLevel::Higher:
        return THREAD_PRIORITY_ABOVE_NORMAL;
    case ThreadPriorityLevel::Highest:
        return THREAD_PRIORITY_HIGHEST;
    case ThreadPriorityLevel::TimeCritical:
        return THREAD_PRIORITY_TIME_CRITICAL;
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer: it gets
    // normal priority.
    return THREAD_PRIORITY_NORMAL;
}

} // namespace

// GetCurrentThread gives a pseudo-handle meaning the calling thread, so there is nothing to close.
void SetCurrentThreadPriority(ThreadPriorityLevel level)
{
    // A refusal is not worth stopping a transition for.
    (void)::SetThreadPriority(::GetCurrentThread(), WindowsPriorityFor(level));
}

} // namespace platform
