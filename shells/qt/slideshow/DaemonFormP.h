#pragma once

#include "music/SaverMusic.h"
#include "platform/Timer.h"
#include "shells/qt/platform/VeskoscreenWidget.h"
#include "shells/qt/slideshow/X11Windows.h"
#include "slideshow/RunVeskoscreen.h"
#include "slideshow/SaverWindowServices.h"
#include "slideshow/ShowComponentFiles.h"

#include <QWidget>

#include <functional>
#include <memory>

// The main window of a run that a screensaver daemon started: the full-screen slideshow, with
// captions, background and music, drawn into the daemon's window at that window's size and
// following its resizes. The daemon owns input, the pointer, locking and the screens, so this
// window lets all input through to it and changes nothing of the desktop. Several may run at
// once, one for each of the daemon's windows.
class TDaemonForm final : public QWidget {
public:
    // How often the daemon's window is looked at: a resize is followed, and the end of the
    // window ends the run, within this time.
    static constexpr uint32_t kWindowCheckInterval = 100;

    // `window` is the daemon's X11 window, which may be a root window. `music` may be null: the
    // run is then silent. Throws std::runtime_error when `window` names no window.
    TDaemonForm(TSaverWindowServices services, x11::WindowId window, TSaverMusic* music);
    ~TDaemonForm() override;

    void FormShow();
    void FormClose();

    [[nodiscard]] TRunVeskoscreen* Runner() { return runner_.get(); }

    // Called once the run is over: the daemon's window has gone, or this one was closed.
    std::function<void()> OnEnded;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FollowWindow();

    TSaverWindowServices services_;
    x11::WindowId window_;
    TSaverMusic* music_;
    platform::VeskoscreenWidget* host_;
    TShowComponentFiles files_;
    std::unique_ptr<TRunVeskoscreen> runner_;
    std::unique_ptr<platform::Timer> windowCheck_;
};
