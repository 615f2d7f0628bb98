/*
 * Replaces, shares or drops the held bitmap pointer, and reports every change through OnChange.
 */
#include "show/Picture.h"

#include <utility>

void TPicture::Assign(const TPicture* source)
{
    // Assigning a holder to itself changes nothing and fires no OnChange.
    if (source == this)
        return;
    if (source == nullptr || !source->HasGraphic()) {
        Clear();
        return;
    }
    graphic_ = source->graphic_;
    Changed();
}

void TPicture::SetBitmap(gfx::Bitmap bitmap) { SetBitmap(std::make_shared<const gfx::Bitmap>(std::move(bitmap))); }

void TPicture::SetBitmap(std::shared_ptr<const gfx::Bitmap> bitmap)
{
    graphic_ = std::move(bitmap);
    Changed();
}

void TPicture::Clear()
{
    graphic_.reset();
    Changed();
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange();
}
