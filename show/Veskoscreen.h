#pragma once

#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/PictureLoader.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "show/AnimateThread.h"
#include "show/Fitting.h"
#include "show/Picture.h"
#include "show/PictureComposer.h"
#include "show/ScreenHost.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// A transition style number, 0..127. Only a direct write can store more; such a style draws
// nothing.
using TShowStyle = uint8_t;

enum TBackgroundMode : uint8_t { bmNone, bmTiled, bmStretched, bmCentered };

enum TThreadPriority : uint8_t {
    tpIdle,
    tpLowest,
    tpLower,
    tpNormal,
    tpHigher,
    tpHighest,
    tpTimeCritical
};

// How a control follows its parent: not at all, or filling the parent's client area.
enum TAlign : uint8_t { alNone, alClient };

// What LoadPicture made of a file: whether it was read into Picture and, when it was not, the
// reason, for callers that tell the author.
struct TPictureLoad {
    bool read = false;
    std::string failure;
};

class TCustomVeskoscreen;

using TNotifyEvent = std::function<void(TCustomVeskoscreen& Sender)>;
// `Picture` is always the incoming frame and `Screen` the display bitmap being composed.
using TCustomDrawEvent =
    std::function<void(TCustomVeskoscreen& Sender, const gfx::Bitmap& Picture, gfx::Bitmap& Screen)>;

// Repeats `graphic` from the rectangle's top-left corner until the rectangle is covered; tiles
// may reach past the rectangle and are clipped only to the canvas. A missing or empty graphic
// draws nothing.
void TileDraw(gfx::Bitmap& canvas, const gfx::Rect& rect, const gfx::Bitmap* graphic);

// A windowless picture control that shows one picture over a background and brings in the next
// picture through a numbered transition style. It draws on its parent's surface through the
// TScreenHost it is given. Everything runs on the main thread; a threaded transition's worker
// only asks the main thread to run each step.
class TCustomVeskoscreen {
public:
    TCustomVeskoscreen(platform::MainThread& mainThread, platform::Clock& clock,
                       TShowServices services = {});
    // Waits for a running worker (serving its calls meanwhile); no OnComplete fires.
    virtual ~TCustomVeskoscreen();

    TCustomVeskoscreen(const TCustomVeskoscreen&) = delete;
    TCustomVeskoscreen& operator=(const TCustomVeskoscreen&) = delete;

    // --- The control (Veskoscreen.cpp): its place in the parent, its properties, its messages ----

    // The control within its parent.
    void SetParent(TScreenHost* parent);
    [[nodiscard]] TScreenHost* Parent() const { return parent_; }
    [[nodiscard]] int32_t Left() const { return left_; }
    [[nodiscard]] int32_t Top() const { return top_; }
    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }
    [[nodiscard]] gfx::Rect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    [[nodiscard]] gfx::Rect ClientRect() const { return {0, 0, width_, height_}; }
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    [[nodiscard]] TAlign Align() const { return align_; }
    void SetAlign(TAlign value);
    [[nodiscard]] gfx::ColorRef Color() const { return color_; }
    void SetColor(gfx::ColorRef value);
    // Marks the whole control for repainting.
    void Invalidate();
    // Repaints what is marked, before returning.
    void Update();
    void Refresh();

    // Messages from the parent window.
    void PaintMessage();
    void ParentResized();
    void MouseEnterMessage();
    void MouseLeaveMessage();

    // Properties with side effects on write.
    [[nodiscard]] TPicture& Picture() { return picture_; }
    [[nodiscard]] const TPicture& Picture() const { return picture_; }
    void SetPicture(const TPicture* value) { picture_.Assign(value); }
    [[nodiscard]] TPicture& BgPicture() { return bgPicture_; }
    [[nodiscard]] const TPicture& BgPicture() const { return bgPicture_; }
    void SetBgPicture(const TPicture* value) { bgPicture_.Assign(value); }
    [[nodiscard]] TBackgroundMode BgMode() const { return bgMode_; }
    void SetBgMode(TBackgroundMode value);
    [[nodiscard]] bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    [[nodiscard]] bool Center() const { return center_; }
    void SetCenter(bool value);
    [[nodiscard]] bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    [[nodiscard]] bool StretchFine() const { return stretchFine_; }
    void SetStretchFine(bool value);
    [[nodiscard]] uint16_t Step() const { return step_; }
    // Stores the value limited to 1..100.
    void SetStep(int32_t value);

    TNotifyEvent OnChange;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // --- The transition (TransitionDriver.cpp): stepping Progress and drawing each frame ---------

    [[nodiscard]] bool Manual() const { return manual_; }
    void SetManual(bool value);

    // Properties stored as they are. Style, Reverse and Delay are read again at every step;
    // Threaded counts from the next start of stepping, ThreadPriority from the next worker.
    bool Threaded = true;
    TThreadPriority ThreadPriority = tpNormal;
    TShowStyle Style = 101;
    uint16_t Delay = 30;
    bool Reverse = false;

    void Execute();
    void Stop();
    void Clear();
    [[nodiscard]] uint8_t Progress() const { return progress_; }
    // Moves the running transition to `value` (anything above 100 counts as 100) and draws it.
    void SetProgress(int32_t value);
    [[nodiscard]] bool Busy() const { return busy_; }

    // The frame model, for reading.
    [[nodiscard]] const gfx::Bitmap& DisplayBitmap() const { return displayBitmap_; }
    [[nodiscard]] const gfx::Bitmap* OldFrame() const { return oldFrame_.get(); }
    [[nodiscard]] const gfx::Bitmap* NewFrame() const { return newFrame_.get(); }
    // What the component last put on screen, at the client size.
    [[nodiscard]] const gfx::Bitmap& PaintBuffer() const;
    [[nodiscard]] gfx::Rect ImageRect() const { return imageRect_; }
    [[nodiscard]] bool Painting() const { return painting_; }

    TNotifyEvent OnProgress;
    TNotifyEvent OnComplete;
    TCustomDrawEvent OnCustomDraw;
    TCustomDrawEvent OnBeforeNewFrame;
    TCustomDrawEvent OnAfterNewFrame;

    // --- Picture loading (PictureLoading.cpp) ----------------------------------------------------

    // LoadPicture reads `file` into Picture and, with ComposeScreen set, composes it for the
    // screen; it never throws, and a file that cannot be read leaves Picture as it was and says
    // so in the result. A composition step that fails leaves the picture read, with the steps
    // before it done. LoadPictureFromMemory does the same with the content of a picture file
    // held in `bytes`; the extension of `name` chooses the reader, as the file's own would.
    // LoadImageFile reads `file` into `holder` as a bitmap, choosing the reader by the file's
    // extension, and throws platform::TPictureError when it cannot. Reading one picture holds at
    // most platform::PictureLimits' memory at any moment; a picture that cannot be read within it
    // is refused before decoding, like a corrupt one.
    TPictureLoad LoadPicture(const std::filesystem::path& file);
    TPictureLoad LoadPictureFromMemory(const std::filesystem::path& name, std::span<const uint8_t> bytes);
    void LoadImageFile(TPicture& holder, const std::filesystem::path& file);

    // LoadPicture in two halves, for a caller that reads and composes the next picture on
    // another thread. CompositionSettings copies what composing reads from the component;
    // Composer makes a composer of that copy, whose placement draws come from `random` (called
    // on the composer's thread). TakeComposedPicture puts what a composer made into Picture, as
    // LoadPicture would have; a caller checks first that CompositionSettings still equals the
    // copy the composer was made with. All three run on the main thread.
    [[nodiscard]] TCompositionSettings CompositionSettings() const;
    [[nodiscard]] TPictureComposer Composer(TRandomDraw random) const;
    // The services the component reads pictures with, for a caller that reads on its behalf.
    [[nodiscard]] const TShowServices& Services() const { return services_; }
    void TakeComposedPicture(TComposedPicture composed);

    // Composition settings and state, written directly by the picture loader and the runner.
    gfx::Rect PictureRect;
    bool ComposeScreen = true;
    // A JPEG is turned upright as its EXIF orientation says, before it is fitted or captioned.
    bool AutoRotate = true;
    bool FitToScreen = false;
    bool StretchImage = false;
    std::unique_ptr<TPicture> LastPicture;
    bool PadToClient = false;
    std::string CaptionText;
    TCaptionFont CaptionFont;
    TCaptionPosition CaptionPosition = cpNone;
    int32_t CaptionX = 0;
    int32_t CaptionY = 0;
    bool RandomPosition = false;
    TBgImageMode BgImageMode = biNone;
    std::unique_ptr<TPicture> BgImage;

protected:
    // --- The control (Veskoscreen.cpp) -----------------------------------------------------------
    virtual void PictureChanged();
    void BgPictureChanged();
    void AdjustToPicture();

    // --- Painting (Painting.cpp): where the display bitmap is shown, and showing it --------------
    void UpdateImageRect();
    // Marks for repainting where rectangle `r` of DisplayBitmap is shown on the parent.
    void InvalidateFrameRect(const gfx::Rect& r);
    void Paint();

    // --- The transition (TransitionDriver.cpp) ---------------------------------------------------
    // Starts stepping; the steps are due Delay apart from `scheduleStart`, a tick count.
    void Animate(uint32_t scheduleStart);
    void PrepareFrames();
    void FinishTransition();
    void DrawFrame();

private:
    friend class TAnimateThread;

    // --- The control (Veskoscreen.cpp) -----------------------------------------------------------
    void SetFitFlag(bool& flag, bool value);
    void InvalidateIfShowingImage();
    void SizeChanged();

    // --- Painting (Painting.cpp) -----------------------------------------------------------------
    // Where DisplayBitmap is stretched to when Stretch is set, in client coordinates.
    [[nodiscard]] gfx::Rect StretchTarget() const;
    // Where DisplayBitmap is shown, in client coordinates, by the current fit settings.
    [[nodiscard]] gfx::Rect ImageScreenRect() const;
    // The display bitmap, shown at natural size, covers the whole client area.
    [[nodiscard]] bool DisplayMakesUpTheScreen() const;
    // Brings the paint buffer up to what the screen shows, after paints that put the display on
    // screen straight from the display bitmap. Must run before the display is replaced or resized.
    void CatchUpPaintBuffer() const;
    void ComposeWholeBuffer(const gfx::Rect& client);
    void DrawBackground(const gfx::Rect& client);

    // --- The transition (TransitionDriver.cpp) ---------------------------------------------------
    // What a worker learns from one step, so it never reads the component's fields itself.
    struct TStepResult {
        bool goOn = false;
        uint16_t delay = 0;
    };

    // Main thread, for `caller`: one step. A worker that is no longer the component's current
    // one, or one whose transition was stopped or switched to manual, is told to end.
    TStepResult SyncStep(const TAnimateThread& caller);
    // Main thread: the termination handling of `ended`, posted by the worker as its last act.
    void WorkerEnded(const TAnimateThread* ended);
    // Makes the current worker, if any, end at its next check; its steps are ignored from now.
    void RetireWorker();
    void StartWorker(uint32_t scheduleStart);
    void RunUnthreadedLoop(uint32_t scheduleStart);
    void WaitUntilNextStep(uint32_t wait);
    [[nodiscard]] bool SteppingInterrupted() const { return !busy_ || manual_ || stopping_; }
    // The unthreaded loop also ends when a handler has switched to manual and back with Threaded
    // set: the new worker steps from then on.
    [[nodiscard]] bool UnthreadedSteppingInterrupted() const
    {
        return SteppingInterrupted() || worker_ != nullptr;
    }
    [[nodiscard]] bool EndedSince(uint32_t endedBefore) const { return endedTransitions_ != endedBefore; }
    void ShowAbandonedFrame();
    [[nodiscard]] int32_t NextProgress() const;
    [[nodiscard]] bool TransitionAtEnd() const;
    // The paint buffer, up to date, holds exactly what the old frame would: the new picture
    // covers the client area as it is.
    [[nodiscard]] bool PaintBufferIsTheOldFrame() const;
    // Lets go of the transition's frames: a lent paint buffer goes back, an old frame of its own
    // is kept as the spare.
    void ReleaseFrames();
    // A bitmap of the given size for the old frame, of undefined content: the spare kept from
    // the transition before when it has that size, else a new one.
    [[nodiscard]] std::unique_ptr<gfx::Bitmap> TakeFrameBuffer(int32_t width, int32_t height);
    void CopyScreenArea(gfx::Bitmap& target, const gfx::Rect& area) const;

    // --- Picture loading (PictureLoading.cpp) ----------------------------------------------------
    // `name` is the file's name, which chooses the reader.
    TPictureLoad LoadAndCompose(const platform::PictureSource& source, const std::filesystem::path& name);

    // --- State, shared by the parts above --------------------------------------------------------
    platform::MainThread& mainThread_;
    platform::Clock& clock_;
    TShowServices services_;

    TScreenHost* parent_ = nullptr;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    TAlign align_ = alNone;
    gfx::ColorRef color_ = 0xFFFFFF; // the usual window colour

    TPicture picture_;
    TPicture bgPicture_;
    TBackgroundMode bgMode_ = bmTiled;
    bool autoSize_ = true;
    bool center_ = false;
    bool stretch_ = false;
    bool stretchFine_ = false;
    bool manual_ = false;
    uint16_t step_ = 4;
    uint8_t progress_ = 0;
    bool busy_ = false;

    gfx::Bitmap displayBitmap_;
    // Every worker that has not yet been joined; at most the last one is current.
    std::vector<std::unique_ptr<TAnimateThread>> workers_;
    TAnimateThread* worker_ = nullptr;
    bool painting_ = false;
    // Brought up to date lazily (CatchUpPaintBuffer), hence mutable: while paintBufferBehind_ is
    // set, the screen shows the display bitmap at shownDisplayOrigin_ (client coordinates) and
    // the buffer may not.
    mutable gfx::Bitmap paintBuffer_;
    mutable bool paintBufferBehind_ = false;
    // The paint buffer's pixels are the running transition's old frame. While lent it is empty,
    // unless a paint or a read has made a new one.
    bool paintBufferLent_ = false;
    gfx::Point shownDisplayOrigin_;
    bool stopping_ = false;
    std::unique_ptr<gfx::Bitmap> oldFrame_;
    // The picture's own graphic, shared rather than copied.
    std::shared_ptr<const gfx::Bitmap> newFrame_;
    // The old frame of the transition before, kept for the next one's old frame. A 4K show
    // otherwise allocated 25 MB on the main thread at every picture, and the kernel's zeroing
    // and compacting of fresh pages for it held the window up for tens of milliseconds.
    std::unique_ptr<gfx::Bitmap> spareFrame_;
    // The frame that the display was last drawn over (OldFrame, or NewFrame when the roles are
    // exchanged), and the area in which the display may differ from it. Cleared when new frames
    // are made, which the display has not been drawn over yet.
    const gfx::Bitmap* displayBase_ = nullptr;
    gfx::Rect displayStale_;
    gfx::Rect imageRect_;

    bool destroying_ = false;
    bool inWorkerStep_ = false;
    // How many transitions have ended and released their frames. Whoever calls an event handler
    // in the middle of a transition reads it before and compares after: the handler may have
    // ended that transition, and perhaps started another.
    uint32_t endedTransitions_ = 0;
    // The last frame was an instant cut to the whole new picture (a style without built-in
    // drawing and no OnCustomDraw); the transition has nothing left to show.
    bool cutToNewPicture_ = false;
};

// The published component. Every member of TCustomVeskoscreen is already public here, so it
// adds nothing; it is the type the application creates.
class TVeskoscreen : public TCustomVeskoscreen {
public:
    using TCustomVeskoscreen::TCustomVeskoscreen;
};
