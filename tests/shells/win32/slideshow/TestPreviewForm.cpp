/*
 * Tests the preview form. It is placed as a child of a host window and tracks the host's size on
 * each check interval of the fake timers. It ends once when the host is destroyed, ignores input,
 * and stands alone at the design size when the host is null, stale or the desktop. The fixture
 * resets the global Settings, builds each form from the main thread, fake clock and timer
 * services, counts endings through OnEnded and shows the form with FormShow.
 */
#include "shells/win32/slideshow/PreviewForm.h"

#include "platform/FakeClock.h"
#include "platform/FakeTimers.h"
#include "settings/Settings.h"
#include "shells/win32/platform/Win32MainThread.h"
#include "tests/shells/win32/platform/HostWindow.h"
#include "tests/shells/win32/platform/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PreviewFormTest : public ::testing::Test {
protected:
    // Settings is global, so each test starts from defaults rather than whatever an earlier test
    // left.
    PreviewFormTest() { Settings = TSaverSetting{}; }

    std::unique_ptr<TPreviewForm> ShowPreview(HWND host)
    {
        auto form = std::make_unique<TPreviewForm>(TSaverWindowServices{mainThread, clock, timers}, host);
        // The handler is set before FormShow so that an ending raised while showing is still
        // counted.
        form->OnEnded = [this] { ++endings; };
        form->FormShow();
        return form;
    }

    // A client rectangle always starts at 0,0, so its right and bottom are the width and height.
    static SIZE ClientSize(HWND window)
    {
        RECT client{};
        ::GetClientRect(window, &client);
        return {client.right, client.bottom};
    }

    platform::Win32MainThread mainThread;
    platform::FakeClock clock;
    // The timers run on the fake clock: nothing fires until a test calls Advance, which runs the
    // due callbacks before it returns.
    platform::FakeTimerService timers{clock};
    int endings = 0;
};

// The display settings' little screen, as the preview's host.
const gfx::Rect kHostBounds{40, 40, 40 + 152, 40 + 112};

TEST_F(PreviewFormTest, CoversItsHostAsAChildAndFollowsItsSize)
{
    // kHostBounds spans 40 to 192 by 40 to 152, so the embedded preview is expected at 152 by 112.
    HostWindow host(kHostBounds, gfx::MakeColor(1, 2, 3));
    host.Show();
    auto form = ShowPreview(host.Handle());

    ASSERT_TRUE(form->Embedded());
    EXPECT_EQ(::GetParent(form->Handle()), host.Handle());
    EXPECT_NE(::GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_CHILD, 0);
    EXPECT_TRUE(::IsWindowVisible(form->Handle()));
    RECT place{};
    ::GetWindowRect(form->Handle(), &place);
    EXPECT_EQ(place.left, kHostBounds.left);
    EXPECT_EQ(place.top, kHostBounds.top);
    EXPECT_EQ(ClientSize(form->Handle()).cx, 152);
    EXPECT_EQ(ClientSize(form->Handle()).cy, 112);
    ASSERT_NE(form->Runner(), nullptr);
    EXPECT_TRUE(form->Runner()->PreviewMode);

    ::SetWindowPos(host.Handle(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // One interval is enough for a single host check to pick up the new 200 by 150 size.
    timers.Advance(TPreviewForm::kHostCheckInterval);
    EXPECT_EQ(ClientSize(form->Handle()).cx, 200);
    EXPECT_EQ(ClientSize(form->Handle()).cy, 150);
    // The show inside follows too.
    const HWND show = ::GetWindow(form->Handle(), GW_CHILD);
    EXPECT_EQ(ClientSize(show).cx, 200);
    EXPECT_EQ(ClientSize(show).cy, 150);
    EXPECT_EQ(endings, 0);
}

TEST_F(PreviewFormTest, EndsWhenItsHostIsDestroyed)
{
    auto host = std::make_unique<HostWindow>(kHostBounds, gfx::MakeColor(1, 2, 3));
    host->Show();
    auto form = ShowPreview(host->Handle());
    const HWND preview = form->Handle();
    ASSERT_TRUE(::IsWindow(preview));

    host.reset();
    EXPECT_FALSE(::IsWindow(preview));
    // The form drops its handle once its window is gone; a later check must not report a second
    // ending.
    EXPECT_EQ(form->Handle(), nullptr);
    EXPECT_EQ(endings, 1);
    timers.Advance(TPreviewForm::kHostCheckInterval);
    EXPECT_EQ(endings, 1);
}

// Keys and clicks over the preview change nothing.
TEST_F(PreviewFormTest, InputChangesNothing)
{
    HostWindow host(kHostBounds, gfx::MakeColor(1, 2, 3));
    host.Show();
    auto form = ShowPreview(host.Handle());
    const HWND show = ::GetWindow(form->Handle(), GW_CHILD);
    ::PostMessageW(show, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(show, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The key and the click were posted, so the loop must run for them to be dispatched.
    RunMessageLoopFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(::IsWindowVisible(form->Handle()));
    EXPECT_EQ(endings, 0);
}

// Without a usable host (none, a stale handle, the desktop) the preview is a window of its own, of
// the design's size, which ends the preview when it is closed.
TEST_F(PreviewFormTest, WithoutAHostItIsAWindowOfItsOwn)
{
    HWND stale = nullptr;
    {
        const HostWindow gone(kHostBounds, gfx::MakeColor(1, 2, 3));
        // The handle outlives its window, which is destroyed at the end of this block.
        stale = gone.Handle();
    }
    for (const HWND host : {HWND{nullptr}, stale, ::GetDesktopWindow()}) {
        endings = 0;
        auto form = ShowPreview(host);
        EXPECT_FALSE(form->Embedded());
        EXPECT_EQ(::GetParent(form->Handle()), nullptr);
        EXPECT_TRUE(::IsWindowVisible(form->Handle()));
        EXPECT_EQ(ClientSize(form->Handle()).cx, TPreviewForm::kDesignGeometry.Width());
        EXPECT_EQ(ClientSize(form->Handle()).cy, TPreviewForm::kDesignGeometry.Height());
        ::SendMessageW(form->Handle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(endings, 1);
    }
}

} // namespace
