#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"
#include "shells/win32/platform/WindowClass.h"

#include <windows.h>

#include <vector>

// The window a component's window sits in, as a form would be: a top-level window of one colour
// that keeps its children's pixels when it paints, and notes the input messages it receives.
class HostWindow {
public:
    struct Received {
        UINT message;
        WPARAM wParam;
        POINT position;
    };

    HostWindow(const gfx::Rect& bounds, gfx::ColorRef colour) : brush_(::CreateSolidBrush(colour))
    {
        WNDCLASSEXW windowClass{};
        windowClass.lpfnWndProc =
            &platform::OwnedWindowProcedure<HostWindow, &HostWindow::window_, &HostWindow::HandleMessage>;
        windowClass.lpszClassName = L"ImagesaverTestHost";
        platform::RegisterWindowClass(windowClass);
        ::CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP | WS_CLIPCHILDREN, bounds.left,
                          bounds.top, bounds.Width(), bounds.Height(), nullptr, nullptr, ::GetModuleHandleW(nullptr),
                          this);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow()
    {
        ::DestroyWindow(window_);
        ::DeleteObject(brush_);
    }

    [[nodiscard]] HWND Handle() const { return window_; }
    [[nodiscard]] const std::vector<Received>& Input() const { return input_; }

    void Show() const
    {
        ::ShowWindow(window_, SW_SHOWNOACTIVATE);
        ::UpdateWindow(window_);
    }

    // The colour on the window's surface at a point of its client area, as GDI reads it back.
    [[nodiscard]] gfx::ColorRef PixelAt(int x, int y) const
    {
        const HDC dc = ::GetDC(window_);
        const COLORREF colour = ::GetPixel(dc, x, y);
        ::ReleaseDC(window_, dc);
        return colour;
    }

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_ERASEBKGND) {
            RECT client;
            ::GetClientRect(window_, &client);
            ::FillRect(reinterpret_cast<HDC>(wParam), &client, brush_);
            return 1;
        }
        if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST))
            input_.push_back({message, wParam, {LOWORD(lParam), HIWORD(lParam)}});
        return ::DefWindowProcW(window_, message, wParam, lParam);
    }

    HBRUSH brush_;
    HWND window_ = nullptr;
    std::vector<Received> input_;
};
