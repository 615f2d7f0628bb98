/*
 * Registers a window class for the program's module and treats an earlier registration of the same
 * class as success.
 */
#include "shells/win32/platform/WindowClass.h"

#include <system_error>

namespace platform {

void RegisterWindowClass(WNDCLASSEXW windowClass)
{
    // Set here, so callers fill in only the rest.
    windowClass.cbSize = sizeof windowClass;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    if (::RegisterClassExW(&windowClass) != 0)
        return;
    const DWORD error = ::GetLastError();
    if (error != ERROR_CLASS_ALREADY_EXISTS)
        throw std::system_error(static_cast<int>(error), std::system_category(), "cannot register a window class");
}

} // namespace platform
