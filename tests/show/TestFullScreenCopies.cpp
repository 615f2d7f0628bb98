#include "show/Veskoscreen.h"

#include "platform/FakeClock.h"
#include "platform/MainThread.h"
#include "show/RecordingScreenHost.h"

#include <gtest/gtest.h>

namespace {

// Large enough that every frame is a large pixel buffer, which the bitmaps count.
constexpr int32_t kWidth = 1600;
constexpr int32_t kHeight = 1200;

// The transition's frames at a screen size where each costs megabytes: a transition must neither
// copy the picture nor allocate a new old frame at every picture, as both ran on the main thread
// and held a 4K window up.
class FullScreenCopiesTest : public ::testing::Test {
protected:
    FullScreenCopiesTest() : host(kWidth, kHeight), screen(mainThread, clock)
    {
        clock.SetAutoAdvance(1);
        screen.SetAutoSize(false);
        screen.SetAlign(alClient);
        screen.SetCenter(true);
        screen.Threaded = false;
        screen.Delay = 0;
        screen.Style = 118; // a cross-fade, which reads both frames at every step
        screen.SetStep(25);
        host.Attach(screen);
    }

    void ShowNewPicture(uint8_t shade)
    {
        TPicture picture;
        picture.SetBitmap(gfx::Bitmap(kWidth, kHeight, gfx::MakeColor(shade, 80, 200)));
        screen.SetPicture(&picture);
        screen.Execute();
        ASSERT_FALSE(screen.Busy());
    }

    platform::MainThreadQueue mainThread;
    platform::FakeClock clock;
    TRecordingScreenHost host;
    TVeskoscreen screen;
};

TEST_F(FullScreenCopiesTest, TransitionsAfterTheFirstAllocateNoFrame)
{
    ShowNewPicture(10);
    for (const uint8_t shade : {90, 170}) {
        TPicture picture;
        picture.SetBitmap(gfx::Bitmap(kWidth, kHeight, gfx::MakeColor(shade, 80, 200)));
        screen.SetPicture(&picture);
        bool newFrameIsThePicture = true;
        screen.OnProgress = [&](TCustomVeskoscreen& sender) {
            newFrameIsThePicture = newFrameIsThePicture && sender.NewFrame() == sender.Picture().Graphic();
        };
        const int64_t mappedBefore = gfx::MappedLargePixelBuffers();
        screen.Execute();
        ASSERT_FALSE(screen.Busy());
        EXPECT_EQ(gfx::MappedLargePixelBuffers(), mappedBefore) << "picture of shade " << int{shade};
        EXPECT_TRUE(newFrameIsThePicture);
        EXPECT_EQ(screen.DisplayBitmap(), *screen.Picture().Graphic());
    }
}

// What a show of full-screen pictures holds between transitions: the picture (which its holder
// and the transition's new frame share), the display and the paint buffer, which the next
// transition borrows as its old frame; the parent's screen is the test's own.
TEST_F(FullScreenCopiesTest, ARestingShowHoldsThreeFrames)
{
    const int64_t heldBefore = gfx::HeldLargePixelBuffers();
    ShowNewPicture(10);
    ShowNewPicture(90);
    EXPECT_EQ(gfx::HeldLargePixelBuffers() - heldBefore, 3);
}

// The paint buffer says what the screen shows, also while the transition borrows it: before
// anything of the transition is painted, after a step is, and once the transition is stopped.
TEST_F(FullScreenCopiesTest, APaintBufferLentToTheTransitionStillTellsWhatTheScreenShows)
{
    ShowNewPicture(10);
    ASSERT_EQ(screen.PaintBuffer(), host.Screen);
    TPicture picture;
    picture.SetBitmap(gfx::Bitmap(kWidth, kHeight, gfx::MakeColor(90, 80, 200)));
    screen.SetPicture(&picture);
    host.PaintOnUpdate = false;
    screen.SetManual(true);
    screen.Execute();
    EXPECT_EQ(screen.PaintBuffer(), host.Screen) << "before the first paint";
    screen.SetProgress(50);
    host.Paint();
    EXPECT_EQ(screen.PaintBuffer(), host.Screen) << "after a step was painted";
    screen.Stop();
    EXPECT_EQ(screen.PaintBuffer(), host.Screen) << "after the transition was stopped";
    host.Paint();
    EXPECT_EQ(screen.PaintBuffer(), host.Screen) << "after the stopped transition was painted";
}

// A picture loaded while a transition runs replaces the holder's graphic, not the frame the
// transition is drawing from.
TEST_F(FullScreenCopiesTest, APictureLoadedDuringATransitionLeavesItsNewFrame)
{
    ShowNewPicture(10);
    TPicture picture;
    picture.SetBitmap(gfx::Bitmap(kWidth, kHeight, gfx::MakeColor(90, 80, 200)));
    screen.SetPicture(&picture);
    const gfx::Bitmap expected = *picture.Graphic();
    screen.SetManual(true);
    screen.Execute();
    picture.SetBitmap(gfx::Bitmap(kWidth, kHeight, gfx::MakeColor(250, 0, 0)));
    screen.SetPicture(&picture);
    ASSERT_NE(screen.NewFrame(), screen.Picture().Graphic());
    screen.SetProgress(100);
    EXPECT_EQ(screen.DisplayBitmap(), expected);
}

} // namespace
