#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

// What the show component needs from the window it sits in. The component is windowless: it
// draws on its parent's surface, so invalidation, the synchronous repaint and the final copy
// of its paint buffer all go through the parent. All calls come from the main thread.
class TScreenHost {
public:
    virtual ~TScreenHost() = default;

    // The parent's client area, which a component aligned to it fills.
    [[nodiscard]] virtual gfx::Rect ClientRect() const = 0;
    // Marks `area` (parent coordinates) for repainting, without erasing the background.
    virtual void InvalidateRect(const gfx::Rect& area) = 0;
    // Repaints what is marked before returning; the repaint calls the component's PaintMessage.
    virtual void Update() = 0;
    // Inside a paint: the area (parent coordinates) that this paint puts on screen. Outside it
    // the parent's surface keeps what earlier paints put there.
    [[nodiscard]] virtual gfx::Rect PaintArea() const = 0;
    // Inside a paint: copies rectangle `part` of the component's finished image (its paint
    // buffer, or the display bitmap where that alone makes up the screen) onto the parent's
    // surface with its top-left corner at `at`. Only what falls inside PaintArea reaches the
    // screen.
    virtual void DrawOnCanvas(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at) = 0;
};
