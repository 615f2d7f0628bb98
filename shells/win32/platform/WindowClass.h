#pragma once

#include <windows.h>

namespace platform {

// Registers the window class `windowClass` describes for the program's module, unless it is
// registered already: a class stays registered until the program ends, and every window of it
// shares the one registration. Throws std::system_error when the system refuses it.
void RegisterWindowClass(WNDCLASSEXW windowClass);

} // namespace platform
