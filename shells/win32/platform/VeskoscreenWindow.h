#pragma once

#include "show/ScreenHost.h"
#include "show/Veskoscreen.h"

#include <windows.h>

#include <memory>

namespace platform {

// A child window that hosts one show component: it is the component's parent window. It paints
// the component's image straight from its 24-bit rows, repaints invalidated areas at once when
// the component asks, and passes on resizes and the pointer entering or leaving. Keys and mouse
// messages go on to the parent window, as a Qt widget passes on the input it does not use, so
// that the form around the component sees them.
class VeskoscreenWindow final : private TScreenHost {
public:
    // Creates the window, visible, as a child of `parent` at `bounds` (the parent's client
    // coordinates). Throws std::system_error when the system refuses it.
    VeskoscreenWindow(MainThread& mainThread, Clock& clock, TShowServices showServices, HWND parent,
                      const gfx::Rect& bounds);
    VeskoscreenWindow(const VeskoscreenWindow&) = delete;
    VeskoscreenWindow& operator=(const VeskoscreenWindow&) = delete;
    ~VeskoscreenWindow() override;

    [[nodiscard]] TVeskoscreen& Screen() { return *screen_; }
    // Null once the system has destroyed the window, as it does with its parent.
    [[nodiscard]] HWND Handle() const { return window_; }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void NoteMouseMove();
    void PassToParent(UINT message, WPARAM wParam, LPARAM lParam) const;

    [[nodiscard]] gfx::Rect ClientRect() const override;
    void InvalidateRect(const gfx::Rect& area) override;
    void Update() override;
    [[nodiscard]] gfx::Rect PaintArea() const override;
    void DrawOnCanvas(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at) override;

    std::unique_ptr<TVeskoscreen> screen_;
    HWND window_ = nullptr;
    // The paint in progress, for PaintArea and DrawOnCanvas.
    const PAINTSTRUCT* paint_ = nullptr;
    // The pointer is over the window and the system reports its leaving.
    bool pointerInside_ = false;
};

} // namespace platform
