#pragma once

#include "platform/Timer.h"
#include "shells/win32/slideshow/SaverWindow.h"
#include "slideshow/RunVeskoscreen.h"
#include "slideshow/SaverWindowServices.h"
#include "slideshow/ShowComponentFiles.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

// The main window of a preview run: a child of the host window named on the command line (the
// display settings' little screen, in another program), covering its client area and following
// its size, with the slideshow in preview mode. It plays no music, keeps the pointer, takes no
// input and asks for no password. Without a usable host window it is an ordinary window of its
// design size, which ends the run when it is closed.
class TPreviewForm final {
public:
    static constexpr gfx::Rect kDesignGeometry{235, 129, 235 + 517, 129 + 392};
    // How often the host's size is looked at: the host is another program's window, whose
    // resizing sends this one no message.
    static constexpr uint32_t kHostCheckInterval = 250;

    // `hostWindow` may be null, or no window at all.
    TPreviewForm(TSaverWindowServices services, HWND hostWindow);
    TPreviewForm(const TPreviewForm&) = delete;
    TPreviewForm& operator=(const TPreviewForm&) = delete;

    // Shows the window and starts the preview slideshow.
    void FormShow();

    // Null once the window is gone, as it goes with its host.
    [[nodiscard]] HWND Handle() const { return window_.Handle(); }
    [[nodiscard]] bool Embedded() const { return embedded_; }
    [[nodiscard]] TRunVeskoscreen* Runner() { return runner_.get(); }

    // Called once when the preview is over: its host window has gone, or, without a host, its own
    // window was closed.
    std::function<void()> OnEnded;

private:
    std::optional<LRESULT> HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void FollowHost();
    void End();

    TSaverWindowServices services_;
    HWND hostWindow_;
    bool embedded_;
    bool ended_ = false;
    TSaverWindow window_;
    TShowComponentFiles files_;
    std::unique_ptr<TRunVeskoscreen> runner_;
    std::unique_ptr<platform::Timer> hostCheck_;
};
