#pragma once

#include "platform/ScreenSaverInhibitor.h"

#include <cstdint>
#include <optional>

class QWidget;

// The few requests about windows and the screen that the saver makes to the X server itself,
// beyond what Qt does. Every function answers "no" (nothing, 0, false) and every request does
// nothing when the program does not run on X11.
namespace x11 {

using WindowId = uint32_t;

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The size of window `id`, or nothing when no such window exists.
[[nodiscard]] std::optional<WindowSize> QueryWindowSize(WindowId id);

// Whether `id` is the root window of a screen: the desktop itself, which no program draws a
// preview for.
[[nodiscard]] bool IsRootWindow(WindowId id);

// The root window of the default screen, or 0 when the program does not run on X11.
[[nodiscard]] WindowId DefaultRootWindow();

// Makes top-level widget `window` a child of the other program's window `host`, before it is
// shown; its position is then relative to the host's top-left corner. False when Qt cannot know
// the host.
[[nodiscard]] bool EmbedInto(QWidget& window, WindowId host);

// The window the window manager reports as active, or 0 when there is none or no manager.
[[nodiscard]] WindowId ActiveWindow();

// Asks the window manager to bring `id` to the front, as a pager would.
void ActivateWindow(WindowId id);

// Asks the window manager to leave top-level window `id` out of the taskbar and the window
// switcher. The manager reads the request when the window is mapped, so it is made just before
// the window is shown, each time it is shown.
void SkipTaskbarAndPager(WindowId id);

// Suspends the X server's own screen saver while a saver runs, so that the server's blanking
// cannot cover the slideshow where no desktop answers the running flag. The server lifts the
// suspension by itself when the program's connection ends, however the program ends.
class ScreenSaverSuspender final : public platform::ScreenSaverInhibitor {
public:
    ScreenSaverSuspender() = default;
    ScreenSaverSuspender(const ScreenSaverSuspender&) = delete;
    ScreenSaverSuspender& operator=(const ScreenSaverSuspender&) = delete;
    ~ScreenSaverSuspender() override;

    void SetSaverRunning(bool running) override;

private:
    // The server counts a client's suspensions, so each one is asked for once and lifted once.
    bool suspended_ = false;
};

} // namespace x11
