#include "show/AnimateThread.h"

#include "platform/ThreadPriority.h"
#include "show/Veskoscreen.h"

// The component's priorities name the platform's levels in the same order.
static_assert(static_cast<int>(platform::ThreadPriorityLevel::Idle) == tpIdle);
static_assert(static_cast<int>(platform::ThreadPriorityLevel::Normal) == tpNormal);
static_assert(static_cast<int>(platform::ThreadPriorityLevel::TimeCritical) == tpTimeCritical);

TAnimateThread::TAnimateThread(TCustomVeskoscreen& target)
    : Target(target), priority_(target.ThreadPriority)
{
    thread_ = std::thread([this] { Execute(); });
}

TAnimateThread::~TAnimateThread()
{
    if (thread_.joinable())
        thread_.join();
}

void TAnimateThread::Execute()
{
    platform::SetCurrentThreadPriority(static_cast<platform::ThreadPriorityLevel>(priority_));
    StepLoop();
    // The termination handling belongs to the main thread; the component joins this thread
    // there, so this must be the thread's last use of the component.
    Target.mainThread_.PostToMainThread([this] { Target.WorkerEnded(this); });
}

void TAnimateThread::StepLoop()
{
    platform::Clock& clock = Target.clock_;
    while (!terminated_) {
        const uint32_t stepStart = clock.TickCount();
        TCustomVeskoscreen::TStepResult step;
        try {
            Target.mainThread_.RunOnMainThread([this, &step] { step = Target.SyncStep(*this); });
        } catch (...) {
            // A failing step (in drawing or in an event handler) ends the worker; the
            // termination handling still finishes the transition.
            return;
        }
        if (!step.goOn)
            return;
        // Unsigned subtraction: a wrap of the tick count is harmless.
        const uint32_t elapsed = clock.TickCount() - stepStart;
        if (elapsed < step.delay)
            clock.Sleep(step.delay - elapsed);
    }
}
