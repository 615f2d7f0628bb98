#include "shells/win32/platform/VeskoscreenWindow.h"

#include "shells/win32/platform/BitmapDrawing.h"
#include "shells/win32/platform/WindowClass.h"

#include <windowsx.h>

#include <system_error>

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"ImagesaverVeskoscreen";

// Mouse messages whose position is in the client coordinates of the window they reach. The wheel
// messages carry screen coordinates, and the system passes them on to the parent by itself.
bool IsClientMouseMessage(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
           message != WM_MOUSEHWHEEL;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

} // namespace

VeskoscreenWindow::VeskoscreenWindow(MainThread& mainThread, Clock& clock, TShowServices showServices, HWND parent,
                                     const gfx::Rect& bounds)
    : screen_(std::make_unique<TVeskoscreen>(mainThread, clock, std::move(showServices)))
{
    WNDCLASSEXW windowClass{};
    windowClass.lpfnWndProc =
        &OwnedWindowProcedure<VeskoscreenWindow, &VeskoscreenWindow::window_, &VeskoscreenWindow::HandleMessage>;
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    // No background brush: the component paints every pixel of its area itself.
    RegisterWindowClass(windowClass);
    ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, bounds.left, bounds.top,
                      bounds.Width(), bounds.Height(), parent, nullptr, ::GetModuleHandleW(nullptr), this);
    if (window_ == nullptr)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot create the show window");
    screen_->SetParent(this);
}

VeskoscreenWindow::~VeskoscreenWindow()
{
    // The component goes first: its worker ends while the window can still take its calls, and
    // no message reaches a component that is being destroyed.
    screen_.reset();
    if (window_ != nullptr)
        ::DestroyWindow(window_);
}

LRESULT VeskoscreenWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = window_;
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Erased as far as the system is concerned: the paint that follows covers everything.
        return 1;
    case WM_SIZE:
        if (screen_ != nullptr)
            screen_->ParentResized();
        return 0;
    case WM_MOUSELEAVE:
        pointerInside_ = false;
        if (screen_ != nullptr)
            screen_->MouseLeaveMessage();
        return 0;
    default:
        if (message == WM_MOUSEMOVE)
            NoteMouseMove();
        if (IsClientMouseMessage(message) || IsKeyMessage(message)) {
            PassToParent(message, wParam, lParam);
            return 0;
        }
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

void VeskoscreenWindow::Paint()
{
    PAINTSTRUCT paint;
    if (::BeginPaint(window_, &paint) == nullptr)
        return;
    paint_ = &paint;
    if (screen_ != nullptr)
        screen_->PaintMessage();
    paint_ = nullptr;
    ::EndPaint(window_, &paint);
}

// The system reports the pointer's arrival only as a move; its leaving is reported once asked for,
// and the asking lasts until it leaves.
void VeskoscreenWindow::NoteMouseMove()
{
    if (pointerInside_)
        return;
    TRACKMOUSEEVENT tracking{};
    tracking.cbSize = sizeof tracking;
    tracking.dwFlags = TME_LEAVE;
    tracking.hwndTrack = window_;
    pointerInside_ = ::TrackMouseEvent(&tracking) != 0;
    if (screen_ != nullptr)
        screen_->MouseEnterMessage();
}

void VeskoscreenWindow::PassToParent(UINT message, WPARAM wParam, LPARAM lParam) const
{
    const HWND parent = ::GetParent(window_);
    if (parent == nullptr)
        return;
    if (IsClientMouseMessage(message)) {
        POINT position{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ::MapWindowPoints(window_, parent, &position, 1);
        lParam = MAKELPARAM(position.x, position.y);
    }
    ::SendMessageW(parent, message, wParam, lParam);
}

gfx::Rect VeskoscreenWindow::ClientRect() const
{
    RECT client{};
    if (window_ == nullptr || !::GetClientRect(window_, &client))
        return {};
    return {client.left, client.top, client.right, client.bottom};
}

void VeskoscreenWindow::InvalidateRect(const gfx::Rect& area)
{
    // Without a window the system would take a null handle to mean every window on the desktop.
    if (window_ == nullptr || area.IsEmpty())
        return;
    const RECT rect{area.left, area.top, area.right, area.bottom};
    ::InvalidateRect(window_, &rect, FALSE);
}

void VeskoscreenWindow::Update()
{
    if (window_ != nullptr)
        ::UpdateWindow(window_);
}

gfx::Rect VeskoscreenWindow::PaintArea() const
{
    if (paint_ == nullptr)
        return {};
    const RECT& area = paint_->rcPaint;
    return {area.left, area.top, area.right, area.bottom};
}

// A bitmap's rows are a 24-bit DIB's exactly (blue, green, red, padded to 4 bytes), top-down: the
// system copies them as they are. The DIB described holds only the rows drawn, so that its first
// row is the first one shown and no bottom-up row numbering comes into play.
void VeskoscreenWindow::DrawOnCanvas(const gfx::Bitmap& image, const gfx::Rect& part, gfx::Point at)
{
    if (paint_ == nullptr || image.IsEmpty())
        return;
    // What of `part` lands inside this paint, in the image's coordinates.
    const gfx::Rect shown = PaintArea()
                                .Translated(part.left - at.x, part.top - at.y)
                                .Intersected(part)
                                .Intersected(image.Bounds());
    if (shown.IsEmpty())
        return;
    DrawBitmapPart(paint_->hdc, {at.x + shown.left - part.left, at.y + shown.top - part.top}, image, shown);
}

} // namespace platform
