#include "show/Veskoscreen.h"

#include "effects/ComposeFrame.h"
#include "platform/gfx/MulDiv.h"
#include "platform/gfx/Raster.h"
#include "show/ScopedFlag.h"
#include "show/StepSchedule.h"

#include <algorithm>

void TCustomVeskoscreen::Execute()
{
    if (busy_ || !picture_.HasGraphic())
        return;
    // The steps are scheduled from here, so the time taken to prepare the frames comes off the
    // first waits instead of lengthening the transition.
    const uint32_t start = clock_.TickCount();
    busy_ = true;
    const uint32_t endedBefore = endedTransitions_;
    try {
        PrepareFrames();
        // A handler of the frame that the preparation draws may already have stopped it.
        if (!manual_ && !EndedSince(endedBefore))
            Animate(start);
    } catch (...) {
        ReleaseFrames();
        busy_ = false;
        throw;
    }
}

void TCustomVeskoscreen::PrepareFrames()
{
    // OldFrame is taken from the paint buffer, which must first learn what the display showed.
    CatchUpPaintBuffer();
    // The first frame drawn overwrites all of the display, whatever the resize keeps.
    displayBitmap_.SetSize(picture_.Width(), picture_.Height(), color_);
    UpdateImageRect();
    const int32_t w = displayBitmap_.Width();
    const int32_t h = displayBitmap_.Height();
    if (PaintBufferIsTheOldFrame()) {
        // The caught-up paint buffer is the old frame pixel for pixel: it is lent to the
        // transition instead of copied, and needs no buffer of its own while lent (it only has to
        // follow the screen when it is read).
        oldFrame_ = std::make_unique<gfx::Bitmap>(std::move(paintBuffer_));
        paintBuffer_ = gfx::Bitmap();
        paintBufferLent_ = true;
        spareFrame_.reset();
    } else {
        std::unique_ptr<gfx::Bitmap> oldFrame = TakeFrameBuffer(w, h);
        CopyScreenArea(*oldFrame, ImageScreenRect());
        oldFrame_ = std::move(oldFrame);
    }
    // The picture's graphic is never changed in place, so the new frame is the graphic itself;
    // a picture loaded during the transition replaces the holder's graphic, not this one.
    newFrame_ = picture_.SharedGraphic();
    // The display has yet to be drawn over these frames.
    displayBase_ = nullptr;
    cutToNewPicture_ = false;
    SetProgress(Reverse ? 100 : 0);
}

bool TCustomVeskoscreen::PaintBufferIsTheOldFrame() const
{
    return !paintBufferBehind_ && !paintBuffer_.IsEmpty() && ImageScreenRect() == paintBuffer_.Bounds() &&
           displayBitmap_.Bounds() == paintBuffer_.Bounds();
}

void TCustomVeskoscreen::ReleaseFrames()
{
    newFrame_.reset();
    if (paintBufferLent_) {
        paintBufferLent_ = false;
        // Unless a paint has made a new paint buffer meanwhile, the old frame goes back to being
        // it: either the paint buffer follows the display and its content does not matter, or
        // nothing was painted since it was lent and the screen still shows it.
        if (paintBuffer_.IsEmpty())
            paintBuffer_ = std::move(*oldFrame_);
        oldFrame_.reset();
        return;
    }
    spareFrame_ = std::move(oldFrame_);
}

std::unique_ptr<gfx::Bitmap> TCustomVeskoscreen::TakeFrameBuffer(int32_t width, int32_t height)
{
    std::unique_ptr<gfx::Bitmap> spare = std::move(spareFrame_);
    if (spare && spare->Width() == width && spare->Height() == height)
        return spare;
    // A spare of another size is let go first, so that the two are never held together.
    spare.reset();
    return std::make_unique<gfx::Bitmap>(width, height);
}

void TCustomVeskoscreen::CopyScreenArea(gfx::Bitmap& target, const gfx::Rect& area) const
{
    // The paint buffer holds the last painted screen. Where `area` reaches past it (an image
    // larger than the control, or a control not painted since it grew) there is nothing to
    // copy: that part shows Color, and the rest keeps its place and scale instead of being
    // stretched over the whole frame.
    const gfx::Rect visible = area.Intersected(paintBuffer_.Bounds());
    if (visible.IsEmpty() || area.IsEmpty()) {
        gfx::Fill(target, target.Bounds(), color_);
        return;
    }
    const int32_t tw = target.Width();
    const int32_t th = target.Height();
    const auto toTargetX = [&](int32_t x) { return gfx::MulDiv(x - area.left, tw, area.Width()); };
    const auto toTargetY = [&](int32_t y) { return gfx::MulDiv(y - area.top, th, area.Height()); };
    const gfx::Rect destination{toTargetX(visible.left), toTargetY(visible.top), toTargetX(visible.right),
                                toTargetY(visible.bottom)};
    // A full-screen frame is covered by the copy; filling it first would cost another pass.
    if (destination != target.Bounds())
        gfx::Fill(target, target.Bounds(), color_);
    gfx::CopyScaled(target, destination, paintBuffer_, visible);
}

void TCustomVeskoscreen::SetProgress(int32_t value)
{
    value = std::clamp(value, 0, 100);
    if (!busy_ || value == progress_)
        return;
    if (value < progress_ && !painting_)
        InvalidateFrameRect(displayBitmap_.Bounds());
    progress_ = static_cast<uint8_t>(value);
    const uint32_t endedBefore = endedTransitions_;
    DrawFrame();
    // A frame in which a handler ended the transition was abandoned and is not reported.
    if (!EndedSince(endedBefore) && !destroying_ && OnProgress)
        OnProgress(*this);
}

void TCustomVeskoscreen::DrawFrame()
{
    // A handler may end the transition (by Stop, perhaps followed by a new Execute), and that
    // releases the frames this one is drawn from: after each handler the frame checks, and is
    // abandoned if so.
    const uint32_t endedBefore = endedTransitions_;
    // A reversed transition plays its style backwards with the two pictures' roles exchanged:
    // Progress falls from 100, where the style shows the old picture whole, to 0, where only the
    // new picture is left. So it too comes to rest on the new picture; played backwards over the
    // same roles it would take the new picture away again and end on the old screen. A style
    // without drawing of its own cuts to the new picture, whichever way it runs.
    const bool exchangeRoles = Reverse && HasBuiltInDrawing(Style);
    const gfx::Bitmap& from = exchangeRoles ? *newFrame_ : *oldFrame_;
    const gfx::Bitmap& to = exchangeRoles ? *oldFrame_ : *newFrame_;
    // Every frame is drawn over `from`. Only the area where the display may differ from it has
    // to be laid down again, and the style does that itself unless it draws over all of it
    // anyway; but a frame handler sees, and may draw anywhere on, the display with all of `from`
    // laid down.
    const bool handlersDrawOnDisplay = OnBeforeNewFrame || OnCustomDraw || OnAfterNewFrame;
    if (&from != displayBase_ || handlersDrawOnDisplay)
        displayStale_ = displayBitmap_.Bounds();
    displayBase_ = &from;
    if (OnBeforeNewFrame) {
        gfx::DrawWhole(displayBitmap_, from);
        displayStale_ = {};
        OnBeforeNewFrame(*this, *newFrame_, displayBitmap_);
        if (EndedSince(endedBefore)) {
            ShowAbandonedFrame();
            return;
        }
    }

    TFrameRequest request;
    request.style = Style;
    request.progress = progress_;
    request.step = step_;
    request.oldFrame = &from;
    request.newFrame = &to;
    request.display = &displayBitmap_;
    request.stale = displayStale_;
    request.invalidatePiece = [this](const gfx::Rect& piece) { InvalidateFrameRect(piece); };
    if (OnCustomDraw) {
        request.customDraw = [this, endedBefore] {
            OnCustomDraw(*this, *newFrame_, displayBitmap_);
            return !EndedSince(endedBefore);
        };
    }
    const TFrameOutcome outcome = ComposeFrame(request);
    displayStale_ = outcome.drawnOver;
    if (outcome.abandoned) {
        ShowAbandonedFrame();
        return;
    }
    if (!outcome.drawn)
        return;
    if (outcome.cutToNewPicture) {
        progress_ = 100;
        cutToNewPicture_ = true;
    }

    InvalidateFrameRect(outcome.invalid);
    if (OnAfterNewFrame)
        OnAfterNewFrame(*this, *newFrame_, displayBitmap_);
    // The frame is complete and marked by now: even if this handler ended the transition, the
    // repaint only shows it.
    if (!painting_)
        Update();
}

void TCustomVeskoscreen::ShowAbandonedFrame()
{
    // The frame has redrawn the display without marking what changed. The stopped transition
    // shows what the display holds, so all of it is repainted.
    InvalidateFrameRect(displayBitmap_.Bounds());
}

int32_t TCustomVeskoscreen::NextProgress() const
{
    if (!Reverse)
        return progress_ + step_;
    return progress_ < step_ ? 0 : progress_ - step_;
}

bool TCustomVeskoscreen::TransitionAtEnd() const
{
    // A cut already shows the whole new picture. Counting it as the end lets a reversed
    // transition of a style without drawing finish, where waiting for Progress 0 would step for
    // ever: every cut puts Progress back to 100.
    if (cutToNewPicture_)
        return true;
    return Reverse ? progress_ == 0 : progress_ == 100;
}

void TCustomVeskoscreen::Animate(uint32_t scheduleStart)
{
    // A zero-size picture (one whose decoding failed half-way) has no frames to step through;
    // the control now shows only its background, and the transition is over.
    if (displayBitmap_.IsEmpty()) {
        if (!painting_)
            Invalidate();
        FinishTransition();
        return;
    }
    // A worker that stopped for manual mode may not have been handled yet. It is no longer
    // current, whichever way stepping resumes, and ends on its own: left current, it would
    // step beside an unthreaded loop.
    RetireWorker();
    if (Threaded)
        StartWorker(scheduleStart);
    else
        RunUnthreadedLoop(scheduleStart);
}

void TCustomVeskoscreen::RetireWorker()
{
    if (worker_ == nullptr)
        return;
    worker_->Terminate();
    worker_ = nullptr;
}

void TCustomVeskoscreen::StartWorker(uint32_t scheduleStart)
{
    // Room first: once the thread runs, failing to keep it would leave nobody to join it.
    workers_.reserve(workers_.size() + 1);
    workers_.push_back(std::make_unique<TAnimateThread>(*this, scheduleStart));
    worker_ = workers_.back().get();
}

TCustomVeskoscreen::TStepResult TCustomVeskoscreen::SyncStep(const TAnimateThread& caller)
{
    if (&caller != worker_ || SteppingInterrupted() || destroying_)
        return {};
    {
        TScopedFlag inStep(inWorkerStep_);
        SetProgress(NextProgress());
    }
    const bool goOn = !TransitionAtEnd() && &caller == worker_ && !SteppingInterrupted();
    return {goOn, Delay};
}

void TCustomVeskoscreen::WorkerEnded(const TAnimateThread* ended)
{
    const bool current = ended == worker_;
    const auto found = std::find_if(workers_.begin(), workers_.end(),
                                    [ended](const auto& worker) { return worker.get() == ended; });
    // Joining returns at once: handing over this call was the thread's last act.
    workers_.erase(found);
    if (current)
        FinishTransition();
}

void TCustomVeskoscreen::RunUnthreadedLoop(uint32_t scheduleStart)
{
    TStepSchedule schedule(scheduleStart);
    bool finished = false;
    do {
        SetProgress(NextProgress());
        finished = TransitionAtEnd();
        if (!finished)
            WaitUntilNextStep(schedule.NextStepIn(Delay, clock_.TickCount()));
    } while (!finished && !UnthreadedSteppingInterrupted());
    // A Stop from an event handler of the last step has already ended the transition.
    if (finished && busy_)
        FinishTransition();
}

void TCustomVeskoscreen::WaitUntilNextStep(uint32_t wait)
{
    // Events are served at least once per step, so even a step that is due at once keeps the
    // interface alive.
    const uint32_t waitStart = clock_.TickCount();
    do
        mainThread_.ProcessPendingEvents();
    while (clock_.TickCount() - waitStart < wait && !UnthreadedSteppingInterrupted());
}

void TCustomVeskoscreen::FinishTransition()
{
    worker_ = nullptr;
    if (!stopping_ && manual_)
        return; // held: the application steps the transition from here
    busy_ = false;
    ReleaseFrames();
    ++endedTransitions_;
    if (!destroying_ && !stopping_ && OnComplete)
        OnComplete(*this);
}

void TCustomVeskoscreen::Stop()
{
    if (!busy_ || stopping_)
        return;
    TScopedFlag stopping(stopping_);
    if (worker_ != nullptr && !inWorkerStep_) {
        worker_->Terminate();
        // The worker's termination handling runs FinishTransition, which clears worker_.
        mainThread_.WaitServing([this] { return worker_ == nullptr; });
        return;
    }
    // Without a worker, or from inside the worker's own step (an OnProgress handler), where the
    // worker is blocked until this step returns and cannot be waited for: end the transition
    // here. The worker then ends at its next check and is joined when its handling arrives.
    if (worker_ != nullptr)
        worker_->Terminate();
    FinishTransition();
}

void TCustomVeskoscreen::Clear()
{
    if (busy_ || displayBitmap_.IsEmpty())
        return;
    // Only the main thread draws into the display, so no other thread can be holding it.
    CatchUpPaintBuffer();
    displayBitmap_ = gfx::Bitmap();
    Invalidate();
}

void TCustomVeskoscreen::SetManual(bool value)
{
    if (value == manual_)
        return;
    manual_ = value;
    if (!busy_)
        progress_ = Reverse ? 100 : 0;
    else if (!manual_)
        Animate(clock_.TickCount());
}
