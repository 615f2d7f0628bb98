#include "shells/win32/platform/VeskoscreenWindow.h"

#include "MessageLoop.h"
#include "platform/Clock.h"
#include "shells/win32/platform/Win32MainThread.h"
#include "tests/shells/win32/platform/HostWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class VeskoscreenWindowTest : public ::testing::Test {
protected:
    platform::Win32MainThread mainThread_;
    platform::SystemClock clock_;
};

// Red, green and blue bytes that differ from each other and from pixel to pixel, so that every
// pixel must reach the window in place and in its byte order.
gfx::ColorRef PatternAt(int x, int y)
{
    return gfx::MakeColor(static_cast<uint8_t>(3 * x), static_cast<uint8_t>(5 * y), static_cast<uint8_t>(255 - 2 * x - y));
}

// Starts a transition to a picture of one colour that fills the screen.
void StartTransitionTo(TVeskoscreen& screen, gfx::ColorRef colour)
{
    TPicture picture;
    picture.SetBitmap(gfx::Bitmap(screen.Width(), screen.Height(), colour));
    screen.SetPicture(&picture);
    screen.Execute();
}

TEST_F(VeskoscreenWindowTest, ShowsATransitionInTheWindowInTrueColours)
{
    // The component's window sits inside its host away from the corner, so its pixels must land
    // shifted, and leave the host's own pixels around it alone.
    const gfx::ColorRef hostColour = gfx::MakeColor(1, 2, 3);
    HostWindow host({20, 20, 110, 90}, hostColour);
    // A width whose rows need padding, so that the rows' layout must match the system's.
    platform::VeskoscreenWindow window(mainThread_, clock_, {}, host.Handle(), {13, 7, 13 + 67, 7 + 49});
    host.Show();
    TVeskoscreen& screen = window.Screen();
    screen.SetAlign(alClient);
    screen.SetColor(gfx::MakeColor(0, 0, 0));
    ASSERT_EQ(screen.ClientRect(), (gfx::Rect{0, 0, 67, 49}));

    gfx::Bitmap pattern(67, 49);
    for (int y = 0; y < 49; ++y)
        for (int x = 0; x < 67; ++x)
            pattern.SetPixel(x, y, PatternAt(x, y));
    TPicture picture;
    picture.SetBitmap(pattern);
    screen.SetPicture(&picture);
    screen.Style = 1;
    screen.SetStep(50);
    screen.Delay = 1;
    bool completed = false;
    screen.OnComplete = [&](TCustomVeskoscreen&) { completed = true; };
    screen.Execute();
    ASSERT_TRUE(RunMessageLoopUntil([&] { return completed; }));
    RunMessageLoopFor(std::chrono::milliseconds(50));

    for (int y = 0; y < 49; ++y)
        for (int x = 0; x < 67; ++x)
            ASSERT_EQ(host.PixelAt(13 + x, 7 + y), PatternAt(x, y)) << x << ", " << y;
    for (const POINT outside : {POINT{12, 7}, POINT{13, 6}, POINT{80, 55}, POINT{79, 56}})
        EXPECT_EQ(host.PixelAt(outside.x, outside.y), hostColour) << outside.x << ", " << outside.y;
}

// Each step repaints only what it changed. What it changed must reach the screen before the step
// returns, and what earlier paints put on screen must stay there, also when a part of the window
// is repainted afresh.
TEST_F(VeskoscreenWindowTest, AStepRepaintsWhatItChangedAndKeepsTheRest)
{
    HostWindow host({20, 120, 120, 160}, gfx::MakeColor(1, 2, 3));
    platform::VeskoscreenWindow window(mainThread_, clock_, {}, host.Handle(), {0, 0, 100, 40});
    host.Show();
    TVeskoscreen& screen = window.Screen();
    screen.SetAlign(alClient);
    screen.SetManual(true);
    const gfx::ColorRef oldColour = gfx::MakeColor(200, 10, 10);
    const gfx::ColorRef newColour = gfx::MakeColor(10, 10, 200);

    StartTransitionTo(screen, oldColour);
    screen.SetProgress(100);
    screen.Stop();
    screen.Style = 5; // a wipe from the left edge
    StartTransitionTo(screen, newColour);
    screen.SetProgress(30);
    // A part of the window uncovered, away from the change.
    const RECT uncovered{70, 0, 100, 40};
    ::InvalidateRect(window.Handle(), &uncovered, TRUE);
    ::UpdateWindow(window.Handle());

    for (const int x : {0, 29})
        EXPECT_EQ(host.PixelAt(x, 20), newColour) << x;
    for (const int x : {30, 69, 70, 99})
        EXPECT_EQ(host.PixelAt(x, 20), oldColour) << x;
    EXPECT_EQ(screen.PaintBuffer().PixelAt(29, 20), newColour);
    EXPECT_EQ(screen.PaintBuffer().PixelAt(30, 20), oldColour);
    screen.Stop();
}

TEST_F(VeskoscreenWindowTest, AResizeReachesTheComponentAndItsNewAreaIsPainted)
{
    HostWindow host({20, 180, 140, 260}, gfx::MakeColor(1, 2, 3));
    platform::VeskoscreenWindow window(mainThread_, clock_, {}, host.Handle(), {0, 0, 60, 40});
    host.Show();
    TVeskoscreen& screen = window.Screen();
    screen.SetAlign(alClient);
    const gfx::ColorRef colour = gfx::MakeColor(30, 160, 90);
    screen.SetColor(colour);

    ::SetWindowPos(window.Handle(), nullptr, 0, 0, 120, 80, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    EXPECT_EQ(screen.BoundsRect(), (gfx::Rect{0, 0, 120, 80}));
    ::UpdateWindow(window.Handle());
    EXPECT_EQ(host.PixelAt(119, 79), colour);
}

// The form around the component decides what input means: keys and mouse messages reach it, the
// position in its own coordinates.
TEST_F(VeskoscreenWindowTest, InputGoesOnToTheParent)
{
    HostWindow host({20, 280, 120, 340}, gfx::MakeColor(1, 2, 3));
    platform::VeskoscreenWindow window(mainThread_, clock_, {}, host.Handle(), {10, 5, 90, 55});
    host.Show();

    ::PostMessageW(window.Handle(), WM_KEYDOWN, VK_SPACE, 1);
    ::PostMessageW(window.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
    ASSERT_TRUE(RunMessageLoopUntil([&] { return host.Input().size() == 2; }));

    EXPECT_EQ(host.Input()[0].message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(host.Input()[0].wParam, static_cast<WPARAM>(VK_SPACE));
    EXPECT_EQ(host.Input()[1].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(host.Input()[1].position.x, 13);
    EXPECT_EQ(host.Input()[1].position.y, 9);
}

// The real pointer, moved over the window and away again.
TEST_F(VeskoscreenWindowTest, ThePointerEnteringAndLeavingReachesTheComponent)
{
    HostWindow host({20, 280, 120, 340}, gfx::MakeColor(1, 2, 3));
    platform::VeskoscreenWindow window(mainThread_, clock_, {}, host.Handle(), {10, 5, 90, 55});
    host.Show();
    std::vector<std::string> pointer;
    window.Screen().OnMouseEnter = [&](TCustomVeskoscreen&) { pointer.push_back("enter"); };
    window.Screen().OnMouseLeave = [&](TCustomVeskoscreen&) { pointer.push_back("leave"); };

    ::SetCursorPos(20 + 10 + 40, 280 + 5 + 25);
    ASSERT_TRUE(RunMessageLoopUntil([&] { return pointer.size() == 1; }));
    ::SetCursorPos(600, 600);
    ASSERT_TRUE(RunMessageLoopUntil([&] { return pointer.size() == 2; }));
    EXPECT_EQ(pointer, (std::vector<std::string>{"enter", "leave"}));
}

TEST_F(VeskoscreenWindowTest, EndsQuietlyWhenItsParentIsDestroyedFirst)
{
    auto host = std::make_unique<HostWindow>(gfx::Rect{20, 360, 80, 400}, gfx::MakeColor(1, 2, 3));
    platform::VeskoscreenWindow window(mainThread_, clock_, {}, host->Handle(), {0, 0, 60, 40});
    window.Screen().SetAlign(alClient);
    const HWND handle = window.Handle();
    host.reset();

    EXPECT_FALSE(::IsWindow(handle));
    EXPECT_EQ(window.Handle(), nullptr);
    // The component's requests find no window and do nothing.
    window.Screen().Refresh();
    window.Screen().ParentResized();
    EXPECT_EQ(window.Screen().BoundsRect(), (gfx::Rect{0, 0, 0, 0}));
}

} // namespace
