#include "shells/win32/slideshow/FullscreenForm.h"

#include "platform/FakeClock.h"
#include "platform/FakeTimers.h"
#include "platform/MemoryRegistry.h"
#include "platform/SessionLocker.h"
#include "settings/Settings.h"
#include "shells/win32/platform/ScreenSaverRunningFlag.h"
#include "shells/win32/platform/Win32CursorDisplay.h"
#include "shells/win32/platform/Win32MainThread.h"
#include "tests/shells/win32/platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Answers a lock request as the test says; without password protection none is asked for.
class ScriptedLocker final : public platform::SessionLocker {
public:
    Result Lock(std::intptr_t ownerWindow) override
    {
        ++Requests;
        Owner = reinterpret_cast<HWND>(ownerWindow);
        return {Answer, Answer == Outcome::Locked ? "" : "as the test says"};
    }
    bool Answers() override { return Answer != Outcome::NoLocker; }

    Outcome Answer = Outcome::NoLocker;
    int Requests = 0;
    HWND Owner = nullptr;
};

class RecordingMusic final : public TSaverMusic {
public:
    void StartMusic() override { Calls.push_back("start"); }
    void ClearMusicList() override { Calls.push_back("clear"); }
    void StopMusic() override { Calls.push_back("stop"); }
    std::vector<std::string> Calls;
};

bool SystemSaysSaverRuns()
{
    BOOL running = FALSE;
    ::SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    return running != FALSE;
}

// Counts the button presses and key presses that the show's own window receives, by standing in
// for its window procedure.
class ShowWindowInput {
public:
    explicit ShowWindowInput(HWND window)
        : window_(window),
          original_(reinterpret_cast<WNDPROC>(
              ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ShowWindowInput::Receive))))
    {
        current_ = this;
    }
    ShowWindowInput(const ShowWindowInput&) = delete;
    ShowWindowInput& operator=(const ShowWindowInput&) = delete;
    ~ShowWindowInput()
    {
        if (::IsWindow(window_))
            ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        current_ = nullptr;
    }

    int Presses = 0;
    int Keys = 0;

private:
    static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)
            ++current_->Presses;
        if (message == WM_KEYDOWN)
            ++current_->Keys;
        return ::CallWindowProcW(current_->original_, window, message, wParam, lParam);
    }

    static inline ShowWindowInput* current_ = nullptr;
    HWND window_;
    WNDPROC original_;
};

// Acknowledges the message box that the test's thread shows next, noting its title and text. The
// box is modal: a timer of the thread finds it from inside the box's own message loop.
class MessageBoxReader {
public:
    MessageBoxReader()
    {
        current_ = this;
        timer_ = ::SetTimer(nullptr, 0, 50, &MessageBoxReader::Look);
    }
    MessageBoxReader(const MessageBoxReader&) = delete;
    MessageBoxReader& operator=(const MessageBoxReader&) = delete;
    ~MessageBoxReader()
    {
        ::KillTimer(nullptr, timer_);
        current_ = nullptr;
    }

    bool Shown = false;
    std::wstring Title;
    std::wstring Text;

private:
    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD)
    {
        ::EnumThreadWindows(::GetCurrentThreadId(), &MessageBoxReader::Check, 0);
    }

    static BOOL CALLBACK Check(HWND window, LPARAM)
    {
        wchar_t className[16] = {};
        ::GetClassNameW(window, className, 16);
        if (std::wstring(className) != L"#32770" || !::IsWindowVisible(window))
            return TRUE;
        wchar_t text[256] = {};
        ::GetWindowTextW(window, text, 256);
        current_->Title = text;
        // The box's text is its static control of id 0xFFFF.
        ::GetDlgItemTextW(window, 0xFFFF, text, 256);
        current_->Text = text;
        current_->Shown = true;
        ::PostMessageW(window, WM_COMMAND, IDOK, 0);
        return FALSE;
    }

    static inline MessageBoxReader* current_ = nullptr;
    UINT_PTR timer_;
};

class FullscreenFormTest : public ::testing::Test {
protected:
    FullscreenFormTest()
    {
        Settings = TSaverSetting{};
        Settings.KeyboardPress = true;
        Settings.MousePress = true;
        SaverMode = smRun;
    }

    // Shows a form with the current settings and the system's services.
    std::unique_ptr<TFullscreenForm> ShowForm()
    {
        auto form = std::make_unique<TFullscreenForm>(TSaverWindowServices{mainThread, clock, timers}, saverSystem,
                                                      &music);
        form->OnClosed = [this] { ++closings; };
        form->ShowFullScreen();
        // The moves that a window appearing under the pointer brings are over before the test's
        // own input; the allowance they used comes back as at a tick of the form's timer.
        RunMessageLoopFor(std::chrono::milliseconds(200));
        form->MouseTimerTimer();
        return form;
    }

    // Posts `message` to `window` and dispatches until the queue is empty.
    static void Deliver(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        ::PostMessageW(window, message, wParam, lParam);
        RunMessageLoopFor(std::chrono::milliseconds(50));
    }

    [[nodiscard]] bool RunUntilClosed()
    {
        return RunMessageLoopUntil([this] { return closings > 0; });
    }

    platform::Win32MainThread mainThread;
    platform::FakeClock clock;
    platform::FakeTimerService timers{clock};
    platform::ScreenSaverRunningFlag runningFlag;
    platform::Win32CursorDisplay cursorDisplay;
    platform::CursorCounter cursor{cursorDisplay};
    platform::MemoryRegistry registry;
    ScriptedLocker locker;
    TSaverSystem saverSystem{runningFlag, cursor, registry, locker};
    RecordingMusic music;
    int closings = 0;
};

TEST_F(FullscreenFormTest, CoversTheDesktopInFrontAndAKeyEndsTheRun)
{
    auto form = ShowForm();
    RECT bounds{};
    ::GetWindowRect(form->Handle(), &bounds);
    EXPECT_EQ(bounds.left, ::GetSystemMetrics(SM_XVIRTUALSCREEN));
    EXPECT_EQ(bounds.top, ::GetSystemMetrics(SM_YVIRTUALSCREEN));
    EXPECT_EQ(bounds.right - bounds.left, ::GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(bounds.bottom - bounds.top, ::GetSystemMetrics(SM_CYVIRTUALSCREEN));
    EXPECT_NE(::GetWindowLongPtrW(form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(::GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_TRUE(::IsWindowVisible(form->Handle()));
    // The show fills the one monitor of the test's display.
    EXPECT_EQ(form->ShowComponent().Width(), bounds.right - bounds.left);
    EXPECT_EQ(form->ShowComponent().Height(), bounds.bottom - bounds.top);
    EXPECT_TRUE(SystemSaysSaverRuns());
    EXPECT_FALSE(cursor.Visible());
    ASSERT_NE(form->Runner(), nullptr);
    EXPECT_TRUE(form->Runner()->StepTimer->Enabled());

    Deliver(form->Handle(), WM_KEYDOWN, 'A');
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(::IsWindowVisible(form->Handle()));
    EXPECT_FALSE(SystemSaysSaverRuns());
    EXPECT_TRUE(cursor.Visible());
    EXPECT_FALSE(form->Runner()->StepTimer->Enabled());
    EXPECT_EQ(music.Calls, (std::vector<std::string>{"start", "clear", "stop"}));
}

// The pointer stays visible when the show keeps it, and then only a key ends the run.
TEST_F(FullscreenFormTest, WithTheCursorShownOnlyAKeyEnds)
{
    Settings.ShowCursor = true;
    Settings.KeyboardPress = false;
    Settings.MouseMove = true;
    auto form = ShowForm();
    EXPECT_TRUE(cursor.Visible());
    const HWND show = ::GetWindow(form->Handle(), GW_CHILD);
    Deliver(show, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    for (int move = 0; move < 10; ++move)
        Deliver(show, WM_MOUSEMOVE, 0, MAKELPARAM(20 + move, 20));
    EXPECT_EQ(closings, 0);
    Deliver(form->Handle(), WM_SYSKEYDOWN, VK_MENU);
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(cursor.Visible());
}

// The click that closes the saver goes no further.
TEST_F(FullscreenFormTest, ClosingClickNeverReachesTheShow)
{
    auto form = ShowForm();
    const HWND show = ::GetWindow(form->Handle(), GW_CHILD);
    ASSERT_NE(show, nullptr);
    ShowWindowInput input(show);
    Deliver(show, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(input.Presses, 0);
}

// A key press that closes the saver is passed on.
TEST_F(FullscreenFormTest, ClosingKeyIsPassedOn)
{
    auto form = ShowForm();
    const HWND show = ::GetWindow(form->Handle(), GW_CHILD);
    ASSERT_NE(show, nullptr);
    ShowWindowInput input(show);
    Deliver(show, WM_KEYDOWN, 'A');
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(input.Keys, 1);
}

TEST_F(FullscreenFormTest, WithOnlyEscKeyExitOtherInputLeavesTheSaverRunning)
{
    Settings.OnlyEscKeyExit = true;
    auto form = ShowForm();
    Deliver(form->Handle(), WM_KEYDOWN, VK_SPACE);
    Deliver(form->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    EXPECT_EQ(closings, 0);
    Deliver(form->Handle(), WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(closings, 1);
}

TEST_F(FullscreenFormTest, MouseTimerGivesTheMoveAllowanceBack)
{
    Settings.MouseMove = true;
    auto form = ShowForm();
    for (int move = 0; move < TExitRules::kMouseMoveAllowance; ++move)
        Deliver(form->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(10 + move * 10, 10));
    EXPECT_EQ(form->ExitRules().MouseMoveAllowance, 0);
    timers.Advance(2000);
    EXPECT_EQ(form->ExitRules().MouseMoveAllowance, TExitRules::kMouseMoveAllowance);
    EXPECT_EQ(closings, 0);
}

TEST_F(FullscreenFormTest, ClosingMessageBearsTheShowsTitle)
{
    Settings.ScrName = "Holiday pictures";
    Settings.nagText = "Thanks$$for watching";
    auto form = ShowForm();
    MessageBoxReader box;
    Deliver(form->Handle(), WM_KEYDOWN, 'A');
    ASSERT_TRUE(RunUntilClosed());
    EXPECT_TRUE(box.Shown);
    EXPECT_EQ(box.Title, L"Holiday pictures");
    EXPECT_EQ(box.Text, L"Thanks\r\nfor watching");
}

// The end of the session ends the run at once, as a signal does, without waiting for anyone to
// read the closing message, and lets the session end.
TEST_F(FullscreenFormTest, TheEndOfTheSessionEndsTheRunWithoutTheMessage)
{
    Settings.nagText = "Thanks for watching";
    auto form = ShowForm();
    MessageBoxReader box;
    EXPECT_EQ(::SendMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_FALSE(box.Shown);
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(::IsWindowVisible(form->Handle()));
    EXPECT_FALSE(SystemSaysSaverRuns());
    EXPECT_TRUE(cursor.Visible());
    EXPECT_EQ(music.Calls, (std::vector<std::string>{"start", "clear", "stop"}));

    ::SendMessageW(form->Handle(), WM_ENDSESSION, TRUE, 0); // the run is over already
    EXPECT_EQ(closings, 1);
}

// With the saver protected, a refusal keeps it up against input and the system's close request
// alike: Alt+F4 is no way around the password.
TEST_F(FullscreenFormTest, ARefusedPasswordKeepsTheSaverAgainstKeysAndCloseRequests)
{
    registry.SetValue(kPasswordKey, kPasswordValue, "1");
    locker.Answer = platform::SessionLocker::Outcome::Refused;
    auto form = ShowForm();
    Deliver(form->Handle(), WM_KEYDOWN, 'A');
    ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(locker.Requests, 2);
    EXPECT_EQ(locker.Owner, form->Handle()) << "the password dialog belongs to the saver's window";
    EXPECT_EQ(closings, 0);
    EXPECT_TRUE(::IsWindowVisible(form->Handle()));
    EXPECT_FALSE(cursor.Visible()); // hidden again after the check

    locker.Answer = platform::SessionLocker::Outcome::Locked;
    ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(closings, 1);
}

} // namespace
