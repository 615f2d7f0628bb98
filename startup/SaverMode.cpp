#include "startup/SaverMode.h"

#include "platform/NameRules.h"
#include "platform/ini/IniFile.h"

#include <charconv>

TSaverMode SaverMode = smDefault;
TWindowHandle ParentWindow = 0;
TWindowHandle PreviousForeground = 0;

const char* const kUsageText =
    "usage: imagesaver [/s | /c | /p ID | /a ID] [--show PATH/NAME.002]\n"
    "       imagesaver -window-id ID | -root [--show PATH/NAME.002]\n"
    "  /s runs full screen, /c opens the settings, /p ID previews inside window ID,\n"
    "  /a ID changes the password. -window-id ID (decimal or 0x hexadecimal) draws the\n"
    "  full-screen show into that window for a screensaver daemon; -root into the window\n"
    "  named by XSCREENSAVER_WINDOW, or the root window when it is not set; with both,\n"
    "  the window id wins. Both may also be written with two dashes. --show runs the\n"
    "  show of that settings file, as if the program stood beside it; it may come\n"
    "  before or after the other switches.\n";

std::optional<uint32_t> ParseWindowId(std::string_view text)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t id = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, id, base);
    if (text.empty() || error != std::errc() || stop != end || id == 0)
        return std::nullopt;
    return id;
}

namespace {

// The value after switch `args[i]`; moves `i` onto it.
const std::string& SwitchValue(std::span<const std::string> args, size_t& i)
{
    if (i + 1 >= args.size())
        throw TUsageError(args[i] + " needs a value");
    return args[++i];
}

// Whether `arg` is the daemon switch `name` ("root", "window-id"), given with one dash or two: a
// daemon may write either, and XScreenSaver 6 passes its programs' switches with two.
bool IsDaemonSwitch(const std::string& arg, std::string_view name)
{
    const std::string_view text = arg;
    const size_t dashes = text.starts_with("--") ? 2 : text.starts_with('-') ? 1 : 0;
    return dashes > 0 && text.substr(dashes) == name;
}

uint32_t RootDaemonWindow(const char* xscreensaverWindow)
{
    if (xscreensaverWindow == nullptr || *xscreensaverWindow == '\0')
        return TStartOptions::kRootWindow;
    const std::optional<uint32_t> id = ParseWindowId(xscreensaverWindow);
    if (!id)
        throw TUsageError(std::string("XSCREENSAVER_WINDOW=") + xscreensaverWindow + " is no window id");
    return *id;
}

} // namespace

TStartOptions ParseStartOptions(std::span<const std::string> args, const char* xscreensaverWindow)
{
    TStartOptions options;
    std::optional<uint32_t> windowId;
    bool root = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--show") {
            options.showSettingsFile = SwitchValue(args, i);
        } else if (IsDaemonSwitch(args[i], "window-id")) {
            const std::string& name = args[i];
            const std::string& text = SwitchValue(args, i);
            windowId = ParseWindowId(text);
            if (!windowId)
                throw TUsageError(name + " " + text + " is no window id");
        } else if (IsDaemonSwitch(args[i], "root")) {
            root = true;
        } else {
            options.saverArgs.push_back(args[i]);
        }
    }
    // A window named outright wins over the one the environment names and over "-root": a
    // daemon's settings program previews a saver by appending "-window-id" to its usual line.
    if (windowId)
        options.daemonWindow = windowId;
    else if (root)
        options.daemonWindow = RootDaemonWindow(xscreensaverWindow);
    if (options.daemonWindow && !options.saverArgs.empty())
        throw TUsageError("a daemon's window and " + options.saverArgs.front() + " cannot go together");
    return options;
}

TWindowHandle ParseParentWindow(const std::string& text)
{
    // "0x" is not a form the command line accepts, though the settings file's integers allow it.
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return 0;
    int32_t handle = 0;
    return platform::ParseProfileInteger(text, handle) ? handle : 0;
}

void ParseCommandLine(std::span<const std::string> args, const std::function<TWindowHandle()>& currentForeground)
{
    SaverMode = smDefault;
    ParentWindow = 0;
    PreviousForeground = 0;
    if (args.empty())
        return;
    // The first character is the switch's lead-in ("/" or "-"), whatever it is; anything after
    // the letter (as in "/c:1234") is ignored. A lone character has no letter: settings dialog.
    const std::string& first = args[0];
    if (first.size() < 2)
        return;
    const char letter = platform::UpperAscii(first[1]);
    const bool hasWindow = args.size() >= 2;
    switch (letter) {
    case 'A':
        if (hasWindow) {
            SaverMode = smChangePassword;
            ParentWindow = ParseParentWindow(args[1]);
        }
        break;
    case 'C':
        SaverMode = smConfig;
        break;
    case 'P':
        if (hasWindow) {
            SaverMode = smPreview;
            ParentWindow = ParseParentWindow(args[1]);
        }
        break;
    default:
        SaverMode = smRun;
        PreviousForeground = currentForeground ? currentForeground() : 0;
        break;
    }
}

// Linux has no screensaver password of its own; the Windows program calls the system's dialog
// (shells/win32/startup).
#ifndef _WIN32
int ChangeSaverPassword() { return -1; }
#endif
