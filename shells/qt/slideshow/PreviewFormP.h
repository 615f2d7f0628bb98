#pragma once

#include "platform/Timer.h"
#include "shells/qt/platform/VeskoscreenWidget.h"
#include "shells/qt/slideshow/X11Windows.h"
#include "slideshow/RunVeskoscreen.h"
#include "slideshow/SaverWindowServices.h"
#include "slideshow/ShowComponentFiles.h"

#include <QWidget>

#include <functional>
#include <memory>

// The main window of a preview run: a child of the host window named on the command line,
// covering it, with the slideshow in preview mode. It plays no music, keeps the pointer, takes
// no input and asks for no password. Without a usable host window it is an ordinary window of
// its design size, which ends the run when it is closed.
class TPreviewForm final : public QWidget {
public:
    static constexpr QRect kDesignGeometry{235, 129, 517, 392};
    // How often the host window is looked for; the preview ends within this time of it going.
    static constexpr uint32_t kHostCheckInterval = 250;

    // `parentWindow` is the host's X11 window id, 0 for none.
    TPreviewForm(TSaverWindowServices services, x11::WindowId parentWindow);
    ~TPreviewForm() override;

    void FormCreate();
    void FormShow();

    [[nodiscard]] TRunVeskoscreen* Runner() { return runner_.get(); }

    // Called when the preview is over: its host window has gone, or, without a host, its own
    // window was closed.
    std::function<void()> OnEnded;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CheckHost();

    TSaverWindowServices services_;
    x11::WindowId parentWindow_;
    bool embedded_ = false;
    platform::VeskoscreenWidget* host_;
    TShowComponentFiles files_;
    std::unique_ptr<TRunVeskoscreen> runner_;
    std::unique_ptr<platform::Timer> hostCheck_;
};
