#pragma once

#include "platform/gfx/Bitmap.h"

#include <functional>
#include <memory>

// A picture holder: owns at most one graphic, always kept as a bitmap, and tells its owner of
// every change. "No graphic" and "a graphic of size 0 x 0" are different states: a picture whose
// decoding failed half-way holds an empty bitmap, which a transition still has to bring in.
// A graphic is never changed once held, only replaced, so holders and the transition's new frame
// share one bitmap instead of copying it: at 4K each copy is 25 MB, and making one on the main
// thread at every picture held up the window.
class TPicture {
public:
    TPicture() = default;
    // The owner's callback is wired to this holder only, so a holder is neither copied nor moved;
    // Assign copies the content.
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    [[nodiscard]] bool HasGraphic() const { return graphic_ != nullptr; }
    // The graphic, or nullptr when there is none.
    [[nodiscard]] const gfx::Bitmap* Graphic() const { return graphic_.get(); }
    // The graphic itself, to be kept beyond the holder's next change; null when there is none.
    [[nodiscard]] std::shared_ptr<const gfx::Bitmap> SharedGraphic() const { return graphic_; }
    [[nodiscard]] int32_t Width() const { return graphic_ ? graphic_->Width() : 0; }
    [[nodiscard]] int32_t Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Copies the content of `source`; a null source empties the holder.
    void Assign(const TPicture* source);
    void SetBitmap(gfx::Bitmap bitmap);
    // Holds `bitmap`, shared with whoever else holds it; a null one empties the holder.
    void SetBitmap(std::shared_ptr<const gfx::Bitmap> bitmap);
    void Clear();

    // Called after every change of the content.
    std::function<void()> OnChange;

private:
    void Changed();

    std::shared_ptr<const gfx::Bitmap> graphic_;
};
