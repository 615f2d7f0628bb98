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
    windowClass.lpfnWndProc = &MessageWindow::Receive;
    windowClass.lpszClassName = kClassName;
    RegisterWindowClass(windowClass);
    window_ = ::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleW(nullptr), this);
    if (window_ == nullptr)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot create a message window");
}

MessageWindow::~MessageWindow() { ::DestroyWindow(window_); }

LRESULT CALLBACK MessageWindow::Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = WindowOwner<MessageWindow>(window, message, lParam);
    if (self != nullptr && self->handler_ && self->handler_(message, wParam, lParam))
        return 0;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace platform
