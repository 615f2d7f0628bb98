#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// What one run of the program does.
enum TSaverMode { smDefault, smConfig, smRun, smPreview, smChangePassword };

// A window of the desktop, as the command line names it (an X11 window id on Linux).
using TWindowHandle = int32_t;

// Start-up state, set once by ParseCommandLine before any window exists.
extern TSaverMode SaverMode;
extern TWindowHandle ParentWindow;
extern TWindowHandle PreviousForeground;

// The name of the single-instance lock every copy of the saver takes.
inline constexpr const char* kInstanceLockName = "morvancescreensaverimage";

// Turns the arguments after the program name into SaverMode, ParentWindow and PreviousForeground.
// `currentForeground` is asked only for a full-screen run.
void ParseCommandLine(std::span<const std::string> args, const std::function<TWindowHandle()>& currentForeground);

// The window named by a command-line argument: a signed 32-bit integer, decimal or "$" followed by
// hexadecimal digits; 0 when the text is anything else.
[[nodiscard]] TWindowHandle ParseParentWindow(const std::string& text);

// Asks the system to change the screensaver password. Linux has no screensaver password of its
// own, so the call is never made and the result is -1.
int ChangeSaverPassword();
