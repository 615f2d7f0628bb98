#include "shells/win32/slideshow/PreviewForm.h"

namespace {

// A handle that names no window (a stale one, or text that did not parse) gives an ordinary
// window rather than a child of nothing. So does the desktop: a preview over the whole desktop
// would take no input and have no way to be closed.
bool UsableHost(HWND host) { return host != nullptr && ::IsWindow(host) && host != ::GetDesktopWindow(); }

gfx::Rect HostClientArea(HWND host)
{
    RECT client{};
    ::GetClientRect(host, &client);
    return {0, 0, client.right, client.bottom};
}

TSaverWindow::Shape PreviewShape(HWND host, bool embedded)
{
    TSaverWindow::Shape shape;
    if (embedded) {
        shape.style = WS_CHILD;
        shape.parent = host;
        shape.bounds = HostClientArea(host);
    } else {
        shape.style = WS_OVERLAPPEDWINDOW;
        // A window of its own sizes its frame around the design's client area.
        RECT frame{TPreviewForm::kDesignGeometry.left, TPreviewForm::kDesignGeometry.top,
                   TPreviewForm::kDesignGeometry.right, TPreviewForm::kDesignGeometry.bottom};
        ::AdjustWindowRectEx(&frame, shape.style, FALSE, 0);
        shape.bounds = {frame.left, frame.top, frame.right, frame.bottom};
    }
    shape.caption = L"PreviewForm";
    return shape;
}

} // namespace

TPreviewForm::TPreviewForm(TSaverWindowServices services, HWND hostWindow)
    : services_(services),
      hostWindow_(hostWindow),
      embedded_(UsableHost(hostWindow)),
      window_(services_, PreviewShape(hostWindow_, embedded_),
              [this](UINT message, WPARAM wParam, LPARAM lParam) { return HandleMessage(message, wParam, lParam); }),
      files_(window_.Screen(), services_.mainThread)
{
    if (!embedded_)
        return;
    hostCheck_ = services_.timers.CreateTimer();
    hostCheck_->OnTimer = [this] { FollowHost(); };
    hostCheck_->SetInterval(kHostCheckInterval);
    hostCheck_->SetEnabled(true);
}

void TPreviewForm::FormShow()
{
    if (Handle() == nullptr)
        return;
    ::ShowWindow(Handle(), embedded_ ? SW_SHOWNA : SW_SHOWNORMAL);
    if (!runner_)
        runner_ = std::make_unique<TRunVeskoscreen>(window_.Screen(), files_, services_.timers, true);
}

std::optional<LRESULT> TPreviewForm::HandleMessage(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_CLOSE:
        // Only a window of its own is closed by the user; it stays until the program ends.
        ::ShowWindow(Handle(), SW_HIDE);
        End();
        return 0;
    case WM_DESTROY:
        // The system destroys a child with its host.
        End();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void TPreviewForm::FollowHost()
{
    if (Handle() == nullptr || !::IsWindow(hostWindow_)) {
        End();
        return;
    }
    const gfx::Rect area = HostClientArea(hostWindow_);
    RECT own{};
    ::GetClientRect(Handle(), &own);
    if (own.right != area.right || own.bottom != area.bottom)
        ::MoveWindow(Handle(), 0, 0, area.right, area.bottom, TRUE);
}

void TPreviewForm::End()
{
    if (ended_)
        return;
    ended_ = true;
    if (hostCheck_)
        hostCheck_->SetEnabled(false);
    if (OnEnded)
        OnEnded();
}
