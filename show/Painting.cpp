#include "show/Veskoscreen.h"

#include "platform/gfx/MulDiv.h"
#include "platform/gfx/Raster.h"
#include "show/Fitting.h"

void TileDraw(gfx::Bitmap& canvas, const gfx::Rect& rect, const gfx::Bitmap* graphic)
{
    if (graphic == nullptr || graphic->IsEmpty())
        return;
    gfx::TileDraw(canvas, rect, *graphic);
}

void TCustomVeskoscreen::UpdateImageRect()
{
    if (displayBitmap_.IsEmpty())
        return;
    const int32_t w = displayBitmap_.Width();
    const int32_t h = displayBitmap_.Height();
    imageRect_ = {0, 0, w, h};
    // An image larger than the control gets a negative offset: it is cropped equally on both
    // sides.
    if (center_)
        imageRect_.TranslateBy(gfx::Div(width_ - w, 2), gfx::Div(height_ - h, 2));
}

gfx::Rect TCustomVeskoscreen::StretchTarget() const
{
    return stretchFine_ ? FitRect(imageRect_, ClientRect()) : ClientRect();
}

gfx::Rect TCustomVeskoscreen::ImageScreenRect() const { return stretch_ ? StretchTarget() : imageRect_; }

void TCustomVeskoscreen::InvalidateFrameRect(const gfx::Rect& r)
{
    gfx::Rect area = r;
    if (stretch_) {
        const gfx::Rect target = StretchTarget();
        const int32_t iw = imageRect_.Width();
        const int32_t ih = imageRect_.Height();
        area = {target.left + gfx::MulDiv(r.left, target.Width(), iw),
                target.top + gfx::MulDiv(r.top, target.Height(), ih),
                target.left + gfx::MulDiv(r.right, target.Width(), iw),
                target.top + gfx::MulDiv(r.bottom, target.Height(), ih)};
    } else {
        if (center_)
            area.TranslateBy(imageRect_.left, imageRect_.top);
        area.Intersect(imageRect_);
    }
    // While the component is being destroyed its parent may already be gone.
    if (destroying_ || parent_ == nullptr)
        return;
    area.TranslateBy(left_, top_);
    parent_->InvalidateRect(area);
}

void TCustomVeskoscreen::Paint()
{
    const gfx::Rect client = ClientRect();
    // Where the display alone makes up the screen, it goes to the screen as it is: a transition
    // step then costs its drawing and the parent's copy of what it changed, and the paint buffer
    // follows only when it is read (CatchUpPaintBuffer). Otherwise the whole buffer is composed.
    const bool paintBufferFits = paintBuffer_.Bounds() == client || (paintBufferLent_ && paintBuffer_.IsEmpty());
    if (parent_ != nullptr && DisplayMakesUpTheScreen() && paintBufferFits) {
        const gfx::Point origin = imageRect_.TopLeft();
        if (origin != shownDisplayOrigin_)
            CatchUpPaintBuffer();
        shownDisplayOrigin_ = origin;
        paintBufferBehind_ = true;
        parent_->DrawOnCanvas(displayBitmap_, client.Translated(-origin.x, -origin.y), {left_, top_});
        return;
    }
    paintBuffer_.SetSize(client.Width(), client.Height());
    ComposeWholeBuffer(client);
    paintBufferBehind_ = false;
    if (parent_ != nullptr)
        parent_->DrawOnCanvas(paintBuffer_, paintBuffer_.Bounds(), {left_, top_});
}

bool TCustomVeskoscreen::DisplayMakesUpTheScreen() const
{
    return !displayBitmap_.IsEmpty() && !stretch_ && imageRect_.Encloses(ClientRect());
}

const gfx::Bitmap& TCustomVeskoscreen::PaintBuffer() const
{
    CatchUpPaintBuffer();
    // Lent to the transition as its old frame, and nothing painted since: the screen shows it.
    if (paintBufferLent_ && paintBuffer_.IsEmpty())
        return *oldFrame_;
    return paintBuffer_;
}

void TCustomVeskoscreen::CatchUpPaintBuffer() const
{
    if (!paintBufferBehind_)
        return;
    paintBufferBehind_ = false;
    // A paint buffer lent to the transition is made again when it is read.
    if (paintBuffer_.IsEmpty())
        paintBuffer_ = gfx::Bitmap(width_, height_);
    const gfx::Rect area = paintBuffer_.Bounds();
    gfx::CopyScaled(paintBuffer_, area, displayBitmap_,
                    area.Translated(-shownDisplayOrigin_.x, -shownDisplayOrigin_.y));
}

void TCustomVeskoscreen::ComposeWholeBuffer(const gfx::Rect& client)
{
    // The image is opaque: where it covers the whole buffer, Color and the background picture
    // would only be painted over, and a full-screen picture would cost two more passes a frame.
    const bool imageCoversClient = !displayBitmap_.IsEmpty() && ImageScreenRect().Encloses(client);
    if (!imageCoversClient) {
        gfx::Fill(paintBuffer_, client, color_);
        if (bgPicture_.HasGraphic())
            DrawBackground(client);
    }
    if (displayBitmap_.IsEmpty())
        return;
    if (stretch_)
        gfx::CopyScaled(paintBuffer_, StretchTarget(), displayBitmap_, displayBitmap_.Bounds());
    else
        gfx::Draw(paintBuffer_, imageRect_.TopLeft(), displayBitmap_);
}

void TCustomVeskoscreen::DrawBackground(const gfx::Rect& client)
{
    const gfx::Bitmap& background = *bgPicture_.Graphic();
    switch (bgMode_) {
    case bmTiled:
        TileDraw(paintBuffer_, client, &background);
        break;
    case bmStretched:
        gfx::CopyScaled(paintBuffer_, client, background, background.Bounds());
        break;
    case bmCentered:
        gfx::Draw(paintBuffer_,
                  {(client.Width() - background.Width()) / 2, (client.Height() - background.Height()) / 2},
                  background);
        break;
    case bmNone:
        break;
    }
}
