/*
 * Wraps one Win32 window around a slideshow host. The constructor registers the class and creates
 * the window with this object as creation data, so OwnedWindowProcedure routes its messages to
 * HandleMessage. It then builds the VeskoscreenWindow inside it over ShowBounds. Each WM_SIZE
 * moves the host to fresh bounds before the owner's handler sees the message, and messages the
 * handler leaves go to DefWindowProcW.
 */
#include "shells/win32/slideshow/SaverWindow.h"

#include "shells/win32/platform/WindowClass.h"

#include <system_error>

namespace {

constexpr wchar_t kClassName[] = L"ImagesaverSaverWindow";

gfx::Rect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

} // namespace

TSaverWindow::TSaverWindow(const TSaverWindowServices& services, const Shape& shape, Handler handler)
    : handler_(std::move(handler)), showArea_(shape.showArea)
{
    WNDCLASSEXW windowClass{};
    windowClass.lpfnWndProc =
        &platform::OwnedWindowProcedure<TSaverWindow, &TSaverWindow::window_, &TSaverWindow::HandleMessage>;
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    platform::RegisterWindowClass(windowClass);
    // The show component's pixels are its own: the window's black never paints over them.
    ::CreateWindowExW(shape.extendedStyle, kClassName, shape.caption, shape.style | WS_CLIPCHILDREN,
                      shape.bounds.left, shape.bounds.top, shape.bounds.Width(), shape.bounds.Height(), shape.parent,
                      nullptr, ::GetModuleHandleW(nullptr), this);
    // CreateWindowExW's result is not kept: window_ is filled by OwnedWindowProcedure while the
    // window is created.
    if (window_ == nullptr)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot create the saver window");
    // The window already exists here; a throwing constructor runs no destructor, so the window is
    // destroyed by hand before rethrowing.
    try {
        host_ = std::make_unique<platform::VeskoscreenWindow>(services.mainThread, services.clock, services.show,
                                                              window_, ShowBounds());
    } catch (...) {
        ::DestroyWindow(window_);
        throw;
    }
    host_->Screen().SetAlign(alClient);
}

TSaverWindow::~TSaverWindow()
{
    // The host is released while the window it lives in still exists.
    host_.reset();
    if (window_ != nullptr)
        ::DestroyWindow(window_);
}

LRESULT TSaverWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Read before the handler runs, so DefWindowProcW gets this message's window even if the
    // handler changes window_.
    const HWND window = window_;
    if (message == WM_SIZE)
        PlaceShow();
    if (handler_) {
        if (const std::optional<LRESULT> result = handler_(message, wParam, lParam))
            return *result;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

gfx::Rect TSaverWindow::ShowBounds() const
{
    RECT client{};
    ::GetClientRect(window_, &client);
    if (showArea_ == ShowArea::ClientArea)
        return FromRect(client);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The primary monitor is the one at the screen's origin. If its information cannot be read,
    // the whole client area is used.
    if (!::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor))
        return FromRect(client);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&monitor.rcMonitor), 2);
    // Clipped to the client area, so the show never extends past the window.
    return FromRect(monitor.rcMonitor).Intersected(FromRect(client));
}

void TSaverWindow::PlaceShow()
{
    // The window's WM_SIZE during creation comes before host_ exists, and is ignored here.
    const HWND host = host_ == nullptr ? nullptr : host_->Handle();
    if (host == nullptr)
        return;
    const gfx::Rect bounds = ShowBounds();
    ::MoveWindow(host, bounds.left, bounds.top, bounds.Width(), bounds.Height(), TRUE);
}
