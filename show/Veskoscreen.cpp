/*
 * Implements the control's side of the picture screen: its place in a parent TScreenHost, its
 * property setters and its handling of the parent's messages. Most setters return early when the
 * value is unchanged, and they call Invalidate only while painting_ is clear. Alignment and
 * AutoSize both resize through SetBounds, which calls SizeChanged only on a real size change. The
 * picture callbacks set in the constructor route picture edits into PictureChanged and
 * BgPictureChanged.
 */
#include "show/Veskoscreen.h"

#include "show/ScopedFlag.h"

#include <algorithm>

TCustomVeskoscreen::TCustomVeskoscreen(platform::MainThread& mainThread, platform::Clock& clock,
                                       TShowServices services)
    : mainThread_(mainThread), clock_(clock), services_(services)
{
    picture_.OnChange = [this] { PictureChanged(); };
    bgPicture_.OnChange = [this] { BgPictureChanged(); };
    // width_ and height_ start at 0, so this counts as a resize and runs SizeChanged; with no
    // parent yet, Invalidate does nothing.
    SetBounds(0, 0, 100, 100);
}

TCustomVeskoscreen::~TCustomVeskoscreen()
{
    // Set before anything else so that Invalidate, Update and PictureChanged do nothing while the
    // control is being torn down.
    destroying_ = true;
    for (auto& worker : workers_)
        worker->Terminate();
    // Each worker posts its termination handling as its last act; serving the queue until all
    // of them have been handled also runs any step a worker is still waiting for.
    if (!workers_.empty())
        mainThread_.WaitServing([this] { return workers_.empty(); });
}

void TCustomVeskoscreen::SetParent(TScreenHost* parent)
{
    parent_ = parent;
    ParentResized();
}

void TCustomVeskoscreen::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Negative sizes are stored as 0: SetBounds(5, 5, -10, 20) stores width 0.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    // A pure move, such as left going from 0 to 10 at the same size, invalidates the old and new
    // areas but skips SizeChanged.
    const bool resized = width != width_ || height != height_;
    // The parent repaints both the area the control leaves and the one it takes.
    if (!painting_)
        Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (!painting_)
        Invalidate();
    if (resized)
        SizeChanged();
}

void TCustomVeskoscreen::SetAlign(TAlign value)
{
    align_ = value;
    ParentResized();
}

void TCustomVeskoscreen::SetColor(gfx::ColorRef value)
{
    if (value == color_)
        return;
    color_ = value;
    if (!painting_)
        Invalidate();
}

void TCustomVeskoscreen::Invalidate()
{
    if (parent_ != nullptr && !destroying_)
        parent_->InvalidateRect(BoundsRect());
}

void TCustomVeskoscreen::Update()
{
    if (parent_ != nullptr && !destroying_)
        parent_->Update();
}

void TCustomVeskoscreen::Refresh()
{
    Invalidate();
    Update();
}

void TCustomVeskoscreen::PaintMessage()
{
    // A repaint forced from inside a paint (by a frame drawn from a paint handler) would
    // recurse; one from another thread would race the main thread's bitmaps.
    if (painting_ || !mainThread_.IsMainThread())
        return;
    TScopedFlag painting(painting_);
    Paint();
}

void TCustomVeskoscreen::ParentResized()
{
    // Only alClient follows the parent; with alNone the bounds are left as they are.
    if (align_ == alClient && parent_ != nullptr) {
        const gfx::Rect client = parent_->ClientRect();
        SetBounds(client.left, client.top, client.Width(), client.Height());
    }
}

void TCustomVeskoscreen::MouseEnterMessage()
{
    if (OnMouseEnter)
        OnMouseEnter(*this);
}

void TCustomVeskoscreen::MouseLeaveMessage()
{
    if (OnMouseLeave)
        OnMouseLeave(*this);
}

void TCustomVeskoscreen::SizeChanged()
{
    if (picture_.HasGraphic()) {
        UpdateImageRect();
        InvalidateIfShowingImage();
    }
}

void TCustomVeskoscreen::SetBgMode(TBackgroundMode value)
{
    if (value == bgMode_)
        return;
    bgMode_ = value;
    if (bgPicture_.HasGraphic() && !painting_)
        Invalidate();
}

void TCustomVeskoscreen::SetAutoSize(bool value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    if (autoSize_)
        AdjustToPicture();
}

void TCustomVeskoscreen::SetCenter(bool value)
{
    if (value == center_)
        return;
    center_ = value;
    if (picture_.HasGraphic()) {
        UpdateImageRect();
        InvalidateIfShowingImage();
    }
}

void TCustomVeskoscreen::SetStretch(bool value) { SetFitFlag(stretch_, value); }

void TCustomVeskoscreen::SetStretchFine(bool value) { SetFitFlag(stretchFine_, value); }

void TCustomVeskoscreen::SetFitFlag(bool& flag, bool value)
{
    if (value == flag)
        return;
    flag = value;
    // A fit flag only triggers a repaint, and only when there is a display bitmap to show.
    InvalidateIfShowingImage();
}

void TCustomVeskoscreen::InvalidateIfShowingImage()
{
    if (!displayBitmap_.IsEmpty() && !painting_)
        Invalidate();
}

// Clamps before the cast, so 300 stores 100 and -5 stores 1, rather than wrapping in uint16_t.
void TCustomVeskoscreen::SetStep(int32_t value) { step_ = static_cast<uint16_t>(std::clamp(value, 1, 100)); }

void TCustomVeskoscreen::PictureChanged()
{
    if (destroying_)
        return;
    // AutoSize resizes before OnChange fires, so the handler sees the new bounds.
    if (picture_.HasGraphic() && autoSize_)
        AdjustToPicture();
    if (OnChange)
        OnChange(*this);
}

void TCustomVeskoscreen::BgPictureChanged()
{
    // A background picture is drawn only in a mode other than bmNone, so only then is a repaint
    // needed.
    if (bgMode_ != bmNone && !painting_)
        Invalidate();
}

void TCustomVeskoscreen::AdjustToPicture()
{
    // Under alClient the parent dictates the size. Otherwise a 640×480 picture sets the bounds to
    // (left_, top_, 640, 480).
    if (picture_.HasGraphic() && align_ == alNone)
        SetBounds(left_, top_, picture_.Width(), picture_.Height());
}
