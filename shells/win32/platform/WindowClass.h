#pragma once

#include <windows.h>

namespace platform {

// Registers the window class `windowClass` describes for the program's module, unless it is
// registered already: a class stays registered until the program ends, and every window of it
// shares the one registration. Throws std::system_error when the system refuses it.
void RegisterWindowClass(WNDCLASSEXW windowClass);

// The window procedure of the windows that an object of type Owner owns. The object comes as
// CreateWindowEx's creation parameter and is kept in the window's user data; it learns its window's
// handle (into its member `Handle`) from the first message, which comes before CreateWindowEx
// returns, and takes every message through its member `HandleMessage` up to the last one
// (WM_NCDESTROY), after which the handle is forgotten and no message reaches the object. The
// system destroys a child window with its parent, so the object may outlive its window.
template <typename Owner, HWND Owner::*Handle, LRESULT (Owner::*HandleMessage)(UINT, WPARAM, LPARAM)>
LRESULT CALLBACK OwnedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* owner = static_cast<Owner*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        owner->*Handle = window;
    }
    auto* owner = reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = (owner->*HandleMessage)(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        owner->*Handle = nullptr;
    }
    return result;
}

} // namespace platform
