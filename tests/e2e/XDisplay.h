#pragma once

#include "Process.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <xcb/xcb.h>

// A private X server (Xvfb) on a display number of its own, with a connection for looking at
// the screen and making windows as a desktop program would.
class XDisplay {
public:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // Starts the server and connects; throws std::runtime_error when it does not come up.
    explicit XDisplay(const std::vector<std::string>& environment);
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    ~XDisplay();

    // ":N", for DISPLAY.
    [[nodiscard]] const std::string& Name() const { return name_; }

    struct Image {
        int width = 0;
        int height = 0;
        std::vector<uint32_t> pixels; // 0xRRGGBB, row by row

        [[nodiscard]] uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
        // Writes the image as a binary PPM, the simplest format any viewer opens.
        void Save(const std::string& path) const;
    };
    [[nodiscard]] Image Screenshot(int x = 0, int y = 0, int width = kWidth, int height = kHeight);

    // A plain window of one colour that reports button presses.
    [[nodiscard]] xcb_window_t CreateWindow(int x, int y, int width, int height, uint32_t rgb);
    void ResizeWindow(xcb_window_t window, int width, int height);
    void DestroyWindow(xcb_window_t window);
    // Whether a button press reached one of our windows since the last call.
    [[nodiscard]] bool ButtonPressArrived();

    [[nodiscard]] xcb_window_t Root() const { return screen_->root; }
    // The first window, at any depth, whose title starts with `title`; 0 when there is none.
    [[nodiscard]] xcb_window_t FindWindow(const std::string& title);
    // Every such window, in the order FindWindow looks.
    [[nodiscard]] std::vector<xcb_window_t> FindWindows(const std::string& title);
    // The window's parent; 0 when the window does not exist.
    [[nodiscard]] xcb_window_t Parent(xcb_window_t window);
    // What the window manager does when the user closes a window: the close request of the
    // window's protocols.
    void RequestClose(xcb_window_t window);
    // The names of the window's _NET_WM_STATE atoms.
    [[nodiscard]] std::vector<std::string> WindowStates(xcb_window_t window);

    // Whether a window manager has announced itself on the root window, as an EWMH manager does
    // once it manages the screen.
    [[nodiscard]] bool WindowManagerRunning();

    // The server's own screen saver: the idle time after which it starts, and whether it has.
    void SetScreenSaverTimeout(int seconds);
    [[nodiscard]] bool ScreenSaverActive();

private:
    [[nodiscard]] xcb_atom_t Atom(const std::string& name);
    [[nodiscard]] std::string AtomName(xcb_atom_t atom);
    [[nodiscard]] std::string Title(xcb_window_t window);

    std::unique_ptr<Process> server_;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
};
