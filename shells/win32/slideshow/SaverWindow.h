#pragma once

#include "shells/win32/platform/VeskoscreenWindow.h"
#include "slideshow/SaverWindowServices.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

// What the windows that host a slideshow (full screen and preview) do alike: a black window with
// one show component over its client area, or over the primary monitor's part of it, following
// its size. The form that owns it sees the window's messages first.
class TSaverWindow {
public:
    enum class ShowArea : uint8_t { ClientArea, PrimaryMonitor };

    // Answers a message the form handles itself; messages it leaves go to the window's own
    // handling.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wParam, LPARAM lParam)>;

    struct Shape {
        DWORD style = 0;
        DWORD extendedStyle = 0;
        HWND parent = nullptr;
        // In the parent's client coordinates, or the screen's for a top-level window.
        gfx::Rect bounds;
        const wchar_t* caption = L"";
        ShowArea showArea = ShowArea::ClientArea;
    };

    // Creates the window, hidden unless `shape.style` says WS_VISIBLE, with its show component
    // aligned to the show area. Throws std::system_error when the system refuses the window.
    TSaverWindow(const TSaverWindowServices& services, const Shape& shape, Handler handler);
    TSaverWindow(const TSaverWindow&) = delete;
    TSaverWindow& operator=(const TSaverWindow&) = delete;
    ~TSaverWindow();

    // Null once the system has destroyed the window (with its parent, for a child).
    [[nodiscard]] HWND Handle() const { return window_; }
    [[nodiscard]] TVeskoscreen& Screen() { return host_->Screen(); }
    [[nodiscard]] bool Visible() const { return window_ != nullptr && ::IsWindowVisible(window_) != FALSE; }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Where the show component goes, in the window's client coordinates.
    [[nodiscard]] gfx::Rect ShowBounds() const;
    void PlaceShow();

    Handler handler_;
    ShowArea showArea_;
    HWND window_ = nullptr;
    std::unique_ptr<platform::VeskoscreenWindow> host_;
};
