#include "show/AnimateThread.h"

#include "platform/ThreadPriority.h"
#include "show/StepSchedule.h"
#include "show/Veskoscreen.h"

// The component's priorities name the platform's levels in the same order.
static_assert(static_cast<int>(platform::ThreadPriorityLevel::Idle) == tpIdle);
static_assert(static_cast<int>(platform::ThreadPriorityLevel::Normal) == tpNormal);
static_assert(static_cast<int>(platform::ThreadPriorityLevel::TimeCritical) == tpTimeCritical);

TAnimateThread::TAnimateThread(TCustomVeskoscreen& target, uint32_t scheduleStart)
    : Target(target), priority_(target.ThreadPriority), scheduleStart_(scheduleStart)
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
    TStepSchedule schedule(scheduleStart_);
    while (!terminated_) {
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
        if (const uint32_t wait = schedule.NextStepIn(step.delay, clock.TickCount()); wait > 0)
            clock.Sleep(wait);
    }
}
