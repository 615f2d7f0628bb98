/*
 * Runs the slideshow inside a screensaver daemon's X11 window. The constructor checks that the
 * window exists, embeds this widget into it at its size, and starts a timer that polls it. Showing
 * the widget creates the show runner once and starts any music. A close, whether caused by the
 * daemon's window vanishing or by anything else, stops the slideshow and then calls OnEnded.
 */
#include "shells/qt/slideshow/DaemonFormP.h"

#include "shells/qt/slideshow/SaverWindow.h"
#include "slideshow/SlideshowStop.h"

#include <QCloseEvent>

#include <stdexcept>
#include <string>

TDaemonForm::TDaemonForm(TSaverWindowServices services, x11::WindowId window, TSaverMusic* music)
    : services_(services),
      window_(window),
      music_(music),
      host_(FillWithShowHost(*this, services)),
      files_(host_->Screen(), services_.mainThread)
{
    // Queried before embedding, so an id that names no window throws before this widget is tied to
    // any foreign parent.
    const std::optional<x11::WindowSize> size = x11::QueryWindowSize(window_);
    if (!size)
        throw std::runtime_error("window " + std::to_string(window_) + " does not exist");
    setWindowTitle(QStringLiteral("Screen Show"));
    // Input passes through to the daemon's window, and a window manager leaves alone a child of
    // the root window that draws the desktop.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                   Qt::BypassWindowManagerHint);
    if (!x11::EmbedInto(*this, window_))
        throw std::runtime_error("window " + std::to_string(window_) + " cannot be drawn into");
    setGeometry(0, 0, size->width, size->height);

    // Polls rather than listens: on each tick FollowWindow copies the daemon window's size, or
    // closes this form once the window no longer answers.
    windowCheck_ = services_.timers.CreateTimer();
    windowCheck_->OnTimer = [this] { FollowWindow(); };
    windowCheck_->SetInterval(kWindowCheckInterval);
    windowCheck_->SetEnabled(true);
}

TDaemonForm::~TDaemonForm() = default;

void TDaemonForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TDaemonForm::FormShow()
{
    // A later show event reuses the runner already made; the last argument is false here, where
    // the preview window passes true.
    if (!runner_)
        runner_ = std::make_unique<TRunVeskoscreen>(host_->Screen(), files_, services_.timers, false);
    if (music_ != nullptr)
        music_->StartMusic();
}

void TDaemonForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    FormClose();
    if (OnEnded)
        OnEnded();
}

void TDaemonForm::FormClose()
{
    // Disabled first, so no tick can arrive during shutdown and call close() again on a form
    // already closing.
    windowCheck_->SetEnabled(false);
    StopSlideshow(music_, host_->Screen(), runner_.get());
}

void TDaemonForm::FollowWindow()
{
    const std::optional<x11::WindowSize> size = x11::QueryWindowSize(window_);
    if (!size) {
        // close() runs closeEvent, which stops the slideshow and then calls OnEnded.
        close();
        return;
    }
    if (size->width != width() || size->height != height())
        setGeometry(0, 0, size->width, size->height);
}
