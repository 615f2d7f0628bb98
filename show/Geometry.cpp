/*
 * Maps the display bitmap onto the control. UpdateImageRect places the bitmap at the origin or
 * centred; StretchTarget, ImageScreenRect and InvalidateFrameRect all read imageRect_, so they
 * follow UpdateImageRect's last run.
 */
#include "show/Veskoscreen.h"

#include "platform/gfx/MulDiv.h"
#include "platform/gfx/Raster.h"

gfx::Rect FitRect(const gfx::Rect& source, const gfx::Rect& target)
{
    const int32_t sw = source.Width();
    const int32_t sh = source.Height();
    const int32_t tw = target.Width();
    const int32_t th = target.Height();
    int32_t width = 0;
    int32_t height = 0;
    if (sw > 0 && sh > 0) {
        // The ratios are compared in floating point: on a tie the height limits.
        if (static_cast<double>(th) / sh > static_cast<double>(tw) / sw) {
            width = tw;
            height = gfx::MulDiv(sh, tw, sw);
        } else {
            width = gfx::MulDiv(sw, th, sh);
            height = th;
        }
    }
    // Example: 400 x 300 into 800 x 800 at 0, 0 has 800 / 300 above 800 / 400, so it becomes 800 x
    // 600 with top (800 - 600) / 2 = 100.
    const int32_t left = target.left + gfx::Div(tw - width, 2);
    const int32_t top = target.top + gfx::Div(th - height, 2);
    return {left, top, left + width, top + height};
}

void TileDraw(gfx::Bitmap& canvas, const gfx::Rect& rect, const gfx::Bitmap* graphic)
{
    if (graphic == nullptr || graphic->IsEmpty())
        return;
    gfx::TileDraw(canvas, rect, *graphic);
}

void TCustomVeskoscreen::UpdateImageRect()
{
    // Without a bitmap the previous rectangle stays.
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
        // Each edge of r, in bitmap pixels, scales by shown size over bitmap size: a 400-wide
        // bitmap shown 800 wide maps r.left 100 to target.left + 200.
        area = {target.left + gfx::MulDiv(r.left, target.Width(), iw),
                target.top + gfx::MulDiv(r.top, target.Height(), ih),
                target.left + gfx::MulDiv(r.right, target.Width(), iw),
                target.top + gfx::MulDiv(r.bottom, target.Height(), ih)};
    } else {
        // Uncentred, imageRect_ starts at 0, 0, so only centring shifts.
        if (center_)
            area.TranslateBy(imageRect_.left, imageRect_.top);
        area.Intersect(imageRect_);
    }
    // While the component is being destroyed its parent may already be gone.
    if (destroying_ || parent_ == nullptr)
        return;
    // The parent invalidates in its own coordinates, so the control's position is added.
    area.TranslateBy(left_, top_);
    parent_->InvalidateRect(area);
}
