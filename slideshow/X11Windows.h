#pragma once

#include <cstdint>
#include <optional>

// The few questions about other programs' windows that the saver asks the X server. Every
// function answers "no" (nothing, 0, false) when the program does not run on X11.
namespace x11 {

using WindowId = uint32_t;

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The size of window `id`, or nothing when no such window exists.
[[nodiscard]] std::optional<WindowSize> QueryWindowSize(WindowId id);

// The window the window manager reports as active, or 0 when there is none or no manager.
[[nodiscard]] WindowId ActiveWindow();

// Asks the window manager to bring `id` to the front, as a pager would.
void ActivateWindow(WindowId id);

} // namespace x11
