/*
 * Runs the full-screen show window, a topmost borderless popup over the whole virtual screen whose
 * show covers only the primary monitor. The constructor installs a WH_GETMESSAGE hook on this
 * thread and starts a timer that keeps restoring the exit rules' mouse-move allowance. Each
 * key-down, mouse-move or button-down message the thread takes from its queue passes through
 * InputHook and JudgeMessage to the exit rules. When they say to close, CloseIfAllowed puts the
 * password check first. Close then stops the show, hides the window, may show the closing message
 * and calls OnClosed. The static hooked_ links the hook procedure to its one form.
 */
#include "shells/win32/slideshow/FullscreenForm.h"

#include "platform/TextEncoding.h"
#include "platform/gfx/Random.h"
#include "settings/Settings.h"
#include "shells/win32/platform/WideText.h"
#include "slideshow/SlideshowStop.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// Interval of the mouse timer, as passed to SetInterval; each tick restores the mouse-move
// allowance.
constexpr uint32_t kMouseTimerInterval = 2000;

// The whole desktop, every monitor, in screen coordinates.
gfx::Rect VirtualScreen()
{
    // The virtual screen's origin is negative when a monitor lies left of or above the primary
    // one: left -1920 with width 3840 gives right 1920.
    const int32_t left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int32_t top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN), top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

TSaverWindow::Shape FullScreenShape()
{
    TSaverWindow::Shape shape;
    shape.style = WS_POPUP;
    // A tool window has no taskbar button and is not one of the windows to switch to.
    shape.extendedStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    shape.bounds = VirtualScreen();
    shape.caption = L"Screen Show";
    // Only the primary monitor's part of the window holds the show; the other monitors show the
    // window's black.
    shape.showArea = TSaverWindow::ShowArea::PrimaryMonitor;
    return shape;
}

} // namespace

TFullscreenForm::TFullscreenForm(TSaverWindowServices services, TSaverSystem& saverSystem, TSaverMusic* music)
    : services_(services),
      saverSystem_(saverSystem),
      music_(music),
      window_(services_, FullScreenShape(),
              [this](UINT message, WPARAM wParam, LPARAM lParam) { return HandleMessage(message, wParam, lParam); }),
      files_(window_.Screen(), services_.mainThread),
      rules_(Settings)
{
    // Checked before the hook goes in, since hooked_ can name only one form for the static hook
    // procedure.
    if (hooked_ != nullptr)
        throw std::logic_error("only one full-screen form may exist at a time");
    mouseTimer_ = services_.timers.CreateTimer();
    mouseTimer_->OnTimer = [this] { MouseTimerTimer(); };
    mouseTimer_->SetInterval(kMouseTimerInterval);
    mouseTimer_->SetEnabled(true);

    // A null module and this thread's id limit the hook to messages taken from this thread's
    // queue, including those for the show component's window.
    hook_ = ::SetWindowsHookExW(WH_GETMESSAGE, &TFullscreenForm::InputHook, nullptr, ::GetCurrentThreadId());
    if (hook_ == nullptr)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot watch the program's input");
    // Set only once the hook is in; if the constructor throws, the destructor never runs to clear
    // it.
    hooked_ = this;
    FormCreate();
}

TFullscreenForm::~TFullscreenForm()
{
    ::UnhookWindowsHookEx(hook_);
    hooked_ = nullptr;
}

void TFullscreenForm::ShowFullScreen()
{
    // The desktop is measured again at show time rather than reused from construction.
    const gfx::Rect desktop = VirtualScreen();
    ::SetWindowPos(Handle(), HWND_TOPMOST, desktop.left, desktop.top, desktop.Width(), desktop.Height(),
                   SWP_SHOWWINDOW);
    ::SetForegroundWindow(Handle());
    ::UpdateWindow(Handle());
    FormShow();
}

void TFullscreenForm::FormCreate()
{
    gfx::RandomizeFromClock();
    rules_.RestoreMouseMoveAllowance();
}

void TFullscreenForm::FormShow()
{
    saverSystem_.SetSaverRunning(false, !Settings.ShowCursor);
    // The first show makes the runner; a later show executes the existing screen again instead of
    // making a second runner.
    if (!runner_)
        runner_ = std::make_unique<TRunVeskoscreen>(window_.Screen(), files_, services_.timers, false);
    else
        window_.Screen().Execute();
    if (music_ != nullptr)
        music_->StartMusic();
    window_.Screen().Refresh();
}

void TFullscreenForm::MouseTimerTimer() { rules_.RestoreMouseMoveAllowance(); }

void TFullscreenForm::CloseIfAllowed()
{
    // Window handles keep to 32 bits, so that 32- and 64-bit programs can share them.
    const auto handle = static_cast<TWindowHandle>(reinterpret_cast<intptr_t>(Handle()));
    // The allowance is restored whether or not the password passed, so mouse-move counting starts
    // over after a refused check.
    if (saverSystem_.VerifySaverPassword(handle, true))
        Close();
    rules_.RestoreMouseMoveAllowance();
}

void TFullscreenForm::EndWithoutMessage()
{
    // Never set back: any later close of this form shows no message either.
    closingMessageWanted_ = false;
    Close();
}

bool TFullscreenForm::ApplicationEvents1Message(TSaverInput input, int32_t key)
{
    // A hidden window, before showing or after closing, lets all input through and closes nothing.
    if (!Visible())
        return false;
    // Swallowing and closing are separate verdicts: an input may close without being swallowed, or
    // be swallowed without closing.
    const TInputVerdict verdict = rules_.Judge(input, key);
    if (verdict.tryToClose)
        CloseIfAllowed();
    return verdict.handled;
}

LRESULT CALLBACK TFullscreenForm::InputHook(int code, WPARAM removal, LPARAM message)
{
    // A message only looked at stays in the queue and comes again when it is taken.
    if (code == HC_ACTION && removal == PM_REMOVE && hooked_ != nullptr) {
        // The hook's lParam points at the MSG about to be returned; turning it into WM_NULL makes
        // its dispatch do nothing.
        auto& taken = *reinterpret_cast<MSG*>(message);
        if (hooked_->JudgeMessage(taken))
            taken.message = WM_NULL;
    }
    // Always called, so later hooks still see the message, as WM_NULL once swallowed.
    return ::CallNextHookEx(nullptr, code, removal, message);
}

bool TFullscreenForm::JudgeMessage(const MSG& message)
{
    // Key-ups, middle buttons and every other message pass unjudged; only keys carry a code, from
    // wParam.
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return ApplicationEvents1Message(TSaverInput::KeyDown, static_cast<int32_t>(message.wParam));
    case WM_MOUSEMOVE:
        return ApplicationEvents1Message(TSaverInput::MouseMove, 0);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return ApplicationEvents1Message(TSaverInput::ButtonDown, 0);
    default:
        return false;
    }
}

std::optional<LRESULT> TFullscreenForm::HandleMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    switch (message) {
    case WM_SYSCOMMAND:
        // No other screen saver starts over this one.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE)
            return 0;
        return std::nullopt;
    case WM_CLOSE:
        // Alt+F4 and the system's other close requests pass the password check like input does.
        CloseIfAllowed();
        return 0;
    case WM_QUERYENDSESSION:
        // The session ends: the run ends at once, as on a signal, and lets the session go on.
        EndWithoutMessage();
        return TRUE;
    case WM_ENDSESSION:
        // FALSE means the session goes on after all, and so does the run.
        if (wParam != FALSE)
            EndWithoutMessage();
        return 0;
    default:
        return std::nullopt;
    }
}

void TFullscreenForm::Close()
{
    // A second close request, such as WM_QUERYENDSESSION followed by WM_ENDSESSION, finds the
    // window hidden, so OnClosed is called once.
    if (!Visible())
        return;
    FormClose();
    if (OnClosed)
        OnClosed();
}

void TFullscreenForm::FormClose()
{
    StopSlideshow(music_, window_.Screen(), runner_.get());
    saverSystem_.SetSaverRunning(true, true);
    ::ShowWindow(Handle(), SW_HIDE);
    ShowClosingMessage();
}

void TFullscreenForm::ShowClosingMessage()
{
    if (!closingMessageWanted_ || Settings.nagText.empty())
        return;
    const std::wstring title = platform::Widened(platform::ToDisplayText(Settings.ScrName), CP_UTF8);
    ::MessageBoxW(nullptr, platform::Widened(ClosingMessageText(Settings.nagText), CP_UTF8).c_str(), title.c_str(),
                  MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}
