// The frame pipeline shared by every style: the common tail, style 0, styles without drawing of
// their own and style numbers past the table.

#include "effects/ComposeFrame.h"
#include "effects/StyleRegistry.h"
#include "platform/gfx/Random.h"
#include "tests/effects/FrameFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using fixtures::CoordinatePicture;
using fixtures::FirstDifference;
using fixtures::Picture;

class ComposeFrameTest : public ::testing::Test {
protected:
    gfx::Bitmap oldFrame = CoordinatePicture(23, 17, Picture::Old);
    gfx::Bitmap newFrame = CoordinatePicture(23, 17, Picture::New);
    gfx::Bitmap display = oldFrame;
    std::vector<gfx::Rect> invalidated;

    TFrameRequest Request(int style, int progress)
    {
        TFrameRequest request;
        request.style = style;
        request.progress = progress;
        request.oldFrame = &oldFrame;
        request.newFrame = &newFrame;
        request.display = &display;
        request.invalidatePiece = [this](const gfx::Rect& r) { invalidated.push_back(r); };
        return request;
    }
};

TEST_F(ComposeFrameTest, ProgressHundredShowsTheNewPictureForEveryStyle)
{
    for (int style = 0; style <= 127; ++style) {
        display = oldFrame;
        ComposeFrame(Request(style, 100));
        EXPECT_EQ(FirstDifference(display, newFrame), "") << "style " << style;
    }
}

TEST_F(ComposeFrameTest, StyleZeroWithoutHandlerCutsToTheNewPicture)
{
    const TFrameOutcome outcome = ComposeFrame(Request(0, 4));
    EXPECT_EQ(FirstDifference(display, newFrame), "");
    EXPECT_TRUE(outcome.drawn);
    EXPECT_TRUE(outcome.cutToNewPicture);
    EXPECT_EQ(outcome.invalid, newFrame.Bounds());
}

// The handler composes the frame on the display, which holds the old picture; between 0 and 100
// the tail adds nothing, at 100 it still shows the new picture whole.
TEST_F(ComposeFrameTest, StyleZeroWithHandlerShowsExactlyWhatTheHandlerDrew)
{
    int calls = 0;
    bool goOn = true;
    const auto drawMark = [&] {
        ++calls;
        display.SetPixel(3, 4, gfx::MakeColor(1, 2, 3));
        return goOn;
    };
    for (const int progress : {0, 40, 99}) {
        display = oldFrame;
        TFrameRequest request = Request(0, progress);
        request.customDraw = drawMark;
        const TFrameOutcome outcome = ComposeFrame(request);
        gfx::Bitmap expected = oldFrame;
        expected.SetPixel(3, 4, gfx::MakeColor(1, 2, 3));
        EXPECT_EQ(FirstDifference(display, expected), "") << "P=" << progress;
        EXPECT_FALSE(outcome.cutToNewPicture);
        EXPECT_EQ(outcome.invalid, newFrame.Bounds());
    }
    display = oldFrame;
    TFrameRequest request = Request(0, 100);
    request.customDraw = drawMark;
    EXPECT_FALSE(ComposeFrame(request).abandoned);
    EXPECT_EQ(FirstDifference(display, newFrame), "");

    // A handler that ended the transition leaves the frame as it drew it, even at 100.
    goOn = false;
    display = oldFrame;
    EXPECT_TRUE(ComposeFrame(request).abandoned);
    gfx::Bitmap expected = oldFrame;
    expected.SetPixel(3, 4, gfx::MakeColor(1, 2, 3));
    EXPECT_EQ(FirstDifference(display, expected), "");
    EXPECT_EQ(calls, 5);
}

// Every numbered style draws itself; only style 0 leaves the frame to the handler or cuts.
TEST(StyleCatalogue, EveryStyleButZeroHasBuiltInDrawing)
{
    EXPECT_FALSE(HasBuiltInDrawing(0));
    for (int style = 1; style <= 127; ++style)
        EXPECT_TRUE(HasBuiltInDrawing(style)) << "style " << style;
    EXPECT_FALSE(HasBuiltInDrawing(128));
}

TEST_F(ComposeFrameTest, StyleAbove127IsNotDrawn)
{
    for (const int style : {128, 200, 255}) {
        bool handled = false;
        TFrameRequest request = Request(style, 100);
        request.customDraw = [&] {
            handled = true;
            return true;
        };
        const TFrameOutcome outcome = ComposeFrame(request);
        EXPECT_FALSE(outcome.drawn);
        EXPECT_FALSE(outcome.cutToNewPicture);
        EXPECT_FALSE(handled);
        EXPECT_TRUE(invalidated.empty());
        EXPECT_EQ(FirstDifference(display, oldFrame), "") << "style " << style;
    }
}

// A frame drawn over the one before it, told only where that one drew over the old picture, is
// the frame drawn over a fresh copy of the old picture: for every style, forwards, backwards and
// by jumps. And outside the area a frame reports, it shows the old picture.
TEST_F(ComposeFrameTest, AFrameOverThePreviousOneEqualsAFrameOverTheOldPicture)
{
    constexpr int kProgressions[] = {4, 8, 50, 49, 100, 30, 0, 77, 99, 1, 100};
    for (int style = 0; style <= 128; ++style) {
        gfx::Bitmap previous = oldFrame;
        gfx::Rect stale;
        for (const int progress : kProgressions) {
            // Styles that draw random numbers get the same ones in both frames.
            gfx::RandomSeed(static_cast<uint64_t>(progress));
            display = oldFrame;
            const TFrameOutcome fresh = ComposeFrame(Request(style, progress));
            const gfx::Bitmap expected = display;
            for (int32_t y = 0; y < display.Height(); ++y) {
                for (int32_t x = 0; x < display.Width(); ++x) {
                    if (!fresh.drawnOver.Contains({x, y})) {
                        ASSERT_EQ(display.PixelAt(x, y), oldFrame.PixelAt(x, y))
                            << "style " << style << " P=" << progress << " at " << x << ", " << y;
                    }
                }
            }

            gfx::RandomSeed(static_cast<uint64_t>(progress));
            display = previous;
            TFrameRequest request = Request(style, progress);
            request.stale = stale;
            stale = ComposeFrame(request).drawnOver;
            ASSERT_EQ(FirstDifference(display, expected), "") << "style " << style << " P=" << progress;
            previous = display;
        }
    }
}

// A picture of no size leaves nothing to draw; no style may touch a pixel outside it (the
// sanitizer builds catch a stray write).
TEST_F(ComposeFrameTest, EmptyPictureDrawsNothing)
{
    const std::pair<int, int> sizes[] = {{0, 0}, {0, 5}, {5, 0}};
    for (const auto& [width, height] : sizes) {
        const gfx::Bitmap empty(width, height);
        gfx::Bitmap emptyDisplay(width, height);
        for (int style = 0; style <= 127; ++style) {
            TFrameRequest request = Request(style, 50);
            request.oldFrame = &empty;
            request.newFrame = &empty;
            request.display = &emptyDisplay;
            EXPECT_TRUE(ComposeFrame(request).drawn);
            EXPECT_EQ(emptyDisplay, empty);
        }
    }
}

TEST(StyleRegistry, OnlyNumbersOneTo127CanHaveBuiltInDrawing)
{
    for (int style = 1; style <= 57; ++style)
        EXPECT_TRUE(HasBuiltInDrawing(style)) << "style " << style;
    for (const int style : {-1, 0, 128, 255})
        EXPECT_FALSE(HasBuiltInDrawing(style)) << "style " << style;
}

TEST(StyleRegistry, RejectsNumbersOutsideTheTableAndSecondRegistrations)
{
    TStyleRegistry registry;
    const TPieceRecipe recipe = [](const TFrameQuantities&) { return TPieceList{TPiece{}}; };
    EXPECT_THROW(registry.Add(0, recipe), std::logic_error);
    EXPECT_THROW(registry.Add(128, recipe), std::logic_error);
    registry.Add(127, recipe);
    EXPECT_THROW(registry.Add(127, recipe), std::logic_error);
}

} // namespace
