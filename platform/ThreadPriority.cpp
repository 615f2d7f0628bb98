#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

// Linux gives each thread its own nice value: 19 is the weakest claim on the processor, -20
// the strongest.
int NiceValueFor(ThreadPriorityLevel level)
{
    switch (level) {
    case ThreadPriorityLevel::Idle:
        return 19;
    case ThreadPriorityLevel::Lowest:
        return 10;
    case ThreadPriorityLevel::Lower:
        return 5;
    case ThreadPriorityLevel::Normal:
        return 0;
    case ThreadPriorityLevel::Higher:
        return -5;
    case ThreadPriorityLevel::Highest:
        return -10;
    case ThreadPriorityLevel::TimeCritical:
        return -20;
    }
    return 0;
}

} // namespace

void SetCurrentThreadPriority(ThreadPriorityLevel level)
{
    // A refusal (no privilege to raise the priority) is not worth stopping a transition for.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), NiceValueFor(level));
}

} // namespace platform
