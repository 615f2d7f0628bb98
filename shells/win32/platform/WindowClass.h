#pragma once

#include <windows.h>

namespace platform {

// Registers the window class `windowClass` describes for the program's module, unless it is
// registered already: a class stays registered until the program ends, and every window of it
// shares the one registration. Throws std::system_error when the system refuses it.
void RegisterWindowClass(WNDCLASSEXW windowClass);

// A window of ours carries the object that owns it: the object comes as CreateWindowEx's creation
// parameter and is kept in the window's user data from the first message on. Answers the owner
// for one message of `window`; null when it has none (yet, or any more).
template <typename Owner>
[[nodiscard]] Owner* WindowOwner(HWND window, UINT message, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    return reinterpret_cast<Owner*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace platform
