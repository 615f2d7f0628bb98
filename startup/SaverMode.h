#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// The switches this platform adds to the screensaver switches. A screensaver daemon starts the
// saver with a window to draw in; "--show" names the show for every mode.
struct TStartOptions {
    // The settings file PATH/NAME.002 of "--show": the run is that of PATH/NAME.
    std::optional<std::string> showSettingsFile;
    // Daemon mode's window: that of "-window-id", or with "-root" the daemon's window from the
    // environment, or kRootWindow. Nothing when the daemon switches are absent.
    std::optional<uint32_t> daemonWindow;
    // What is left for ParseCommandLine, in its order.
    std::vector<std::string> saverArgs;

    // Stands for the root window of the default screen, which only the X server can name.
    static constexpr uint32_t kRootWindow = 0;
};

// A command line that cannot be run; its text says what is wrong.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Takes "--show PATH/NAME.002", "-window-id ID" and "-root" (these two also with two dashes) out
// of the arguments after the program name, wherever they stand. `xscreensaverWindow` is the
// XSCREENSAVER_WINDOW environment variable (null when unset), which "-root" draws into when it
// names a window; "-window-id" wins over "-root". Throws TUsageError for a switch without its
// value, an id that is no window id, or a daemon switch next to a screensaver switch.
[[nodiscard]] TStartOptions ParseStartOptions(std::span<const std::string> args, const char* xscreensaverWindow);

// A window id as daemons write it: decimal, or "0x" and hexadecimal digits; nothing for 0,
// for ids beyond 32 bits and for anything else.
[[nodiscard]] std::optional<uint32_t> ParseWindowId(std::string_view text);

// The command line's forms, for a usage message.
extern const char* const kUsageText;

// Turns the arguments after the program name into SaverMode, ParentWindow and PreviousForeground.
// `currentForeground` is asked only for a full-screen run.
void ParseCommandLine(std::span<const std::string> args, const std::function<TWindowHandle()>& currentForeground);

// The window named by a command-line argument: a signed 32-bit integer, decimal or "$" followed by
// hexadecimal digits; 0 when the text is anything else.
[[nodiscard]] TWindowHandle ParseParentWindow(const std::string& text);

// Asks the system to change the screensaver password, in a dialog owned by ParentWindow: the
// system's result, or -1 when the call is not made. Linux has no screensaver password of its
// own, so there the call is never made.
int ChangeSaverPassword();
