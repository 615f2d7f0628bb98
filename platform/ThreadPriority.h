#pragma once

namespace platform {

// Scheduling weight of the calling thread, from lowest to highest.
enum class ThreadPriorityLevel { Idle, Lowest, Lower, Normal, Higher, Highest, TimeCritical };

// Gives the calling thread `level`. Best effort: raising a thread above normal usually needs
// privileges the saver does not have, and a refusal leaves the priority as it was.
void SetCurrentThreadPriority(ThreadPriorityLevel level);

} // namespace platform
