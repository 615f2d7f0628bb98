#include "shells/qt/slideshow/PreviewFormP.h"

#include "shells/qt/slideshow/SaverWindow.h"

#include <QCloseEvent>

namespace {

// Past the host's right and bottom edges, so that no gap shows whatever the host's border.
constexpr int kHostMargin = 10;

} // namespace

TPreviewForm::TPreviewForm(TSaverWindowServices services, x11::WindowId parentWindow)
    : services_(services),
      parentWindow_(parentWindow),
      host_(FillWithShowHost(*this, services)),
      files_(host_->Screen(), services_.mainThread)
{
    setWindowTitle(QStringLiteral("PreviewForm"));
    setGeometry(kDesignGeometry);
    FormCreate();
}

TPreviewForm::~TPreviewForm() = default;

void TPreviewForm::FormCreate()
{
    // An id that names no window (a stale one, or text that did not parse) gives an ordinary
    // window rather than a child of nothing. So does the root window: a preview over the whole
    // desktop would take no input and have no way to be closed.
    const std::optional<x11::WindowSize> hostSize = x11::QueryWindowSize(parentWindow_);
    if (!hostSize || x11::IsRootWindow(parentWindow_))
        return;
    embedded_ = x11::EmbedInto(*this, parentWindow_);
    if (!embedded_)
        return;
    // A child window has no frame, so its client area starts at the host's top-left corner.
    // The size is fixed now: the preview keeps it when the host is resized later.
    setGeometry(0, 0, hostSize->width + kHostMargin, hostSize->height + kHostMargin);

    hostCheck_ = services_.timers.CreateTimer();
    hostCheck_->OnTimer = [this] { CheckHost(); };
    hostCheck_->SetInterval(kHostCheckInterval);
    hostCheck_->SetEnabled(true);
}

void TPreviewForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window of its own would otherwise show in the taskbar; an embedded one is part of its host.
    if (!embedded_)
        x11::SkipTaskbarAndPager(static_cast<x11::WindowId>(winId()));
    FormShow();
}

void TPreviewForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (OnEnded)
        OnEnded();
}

void TPreviewForm::FormShow()
{
    if (!runner_)
        runner_ = std::make_unique<TRunVeskoscreen>(host_->Screen(), files_, services_.timers, true);
}

void TPreviewForm::CheckHost()
{
    if (x11::QueryWindowSize(parentWindow_))
        return;
    hostCheck_->SetEnabled(false);
    if (OnEnded)
        OnEnded();
}
