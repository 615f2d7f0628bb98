#pragma once

#include "platform/gfx/Bitmap.h"

#include <functional>
#include <optional>

// A picture holder: owns at most one graphic, always kept as a bitmap, and tells its owner of
// every change. "No graphic" and "a graphic of size 0 x 0" are different states: a picture whose
// decoding failed half-way holds an empty bitmap, which a transition still has to bring in.
class TPicture {
public:
    TPicture() = default;
    // The owner's callback is wired to this holder only, so a holder is neither copied nor moved;
    // Assign copies the content.
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    [[nodiscard]] bool HasGraphic() const { return graphic_.has_value(); }
    // The graphic, or nullptr when there is none.
    [[nodiscard]] const gfx::Bitmap* Graphic() const { return graphic_ ? &*graphic_ : nullptr; }
    [[nodiscard]] int32_t Width() const { return graphic_ ? graphic_->Width() : 0; }
    [[nodiscard]] int32_t Height() const { return graphic_ ? graphic_->Height() : 0; }

    // Copies the content of `source`; a null source empties the holder.
    void Assign(const TPicture* source);
    void SetBitmap(gfx::Bitmap bitmap);
    void Clear();

    // Called after every change of the content.
    std::function<void()> OnChange;

private:
    void Changed();

    std::optional<gfx::Bitmap> graphic_;
};
