/*
 * Builds the message-only window: the constructor registers the class with a procedure that routes
 * each message to HandleMessage, which offers it to the handler first and leaves what it declines
 * to the system's default handling.
 */
#include "shells/win32/platform/MessageWindow.h"

#include "shells/win32/platform/WindowClass.h"

#include <system_error>

namespace platform {

namespace {

constexpr wchar_t kClassName[] = L"ImagesaverMessageWindow";

} // namespace

MessageWindow::MessageWindow(Handler handler) : handler_(std::move(handler))
{
    WNDCLASSEXW windowClass{};
    windowClass.lpfnWndProc =
        &OwnedWindowProcedure<MessageWindow, &MessageWindow::window_, &MessageWindow::HandleMessage>;
    windowClass.lpszClassName = kClassName;
    RegisterWindowClass(windowClass);
    ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr), this);
    // The call's result is not used; window_ is checked instead, since the procedure named with
    // &MessageWindow::window_ stores the handle during creation, from the `this` passed last.
    if (window_ == nullptr)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot create a message window");
}

MessageWindow::~MessageWindow() { ::DestroyWindow(window_); }

LRESULT MessageWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handler_ && handler_(message, wParam, lParam))
        return 0;
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace platform
