/*
 * Tests the picture component's placement, painting and transition setup against a recording host,
 * with a fake clock and a main-thread queue. Each fixture attaches the component to an 800 x 800
 * host. SetClient resizes the host's client and screen bitmap and the component's bounds together.
 * ShowPicture completes an instant, unthreaded transition and then clears the host's invalidation
 * record, so each test counts only the repaints it causes itself. Pixel checks read the host's
 * screen bitmap after Paint, where Color shows as kBackground.
 */
#include "show/Veskoscreen.h"

#include "platform/FakeClock.h"
#include "platform/MainThread.h"
#include "platform/gfx/Raster.h"
#include "show/Fitting.h"
#include "show/RecordingScreenHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

constexpr gfx::ColorRef kRed = gfx::MakeColor(255, 0, 0);
constexpr gfx::ColorRef kGreen = gfx::MakeColor(0, 255, 0);
constexpr gfx::ColorRef kBlue = gfx::MakeColor(0, 0, 255);
// Differs from all three picture colours, so any pixel shows whether only Color was painted there.
constexpr gfx::ColorRef kBackground = gfx::MakeColor(10, 20, 30);

// Opens the component's placement operations to the tests.
class TTestScreen : public TVeskoscreen {
public:
    using TVeskoscreen::TVeskoscreen;
    using TCustomVeskoscreen::InvalidateFrameRect;
};

class VeskoscreenTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so mainThread and clock exist before screen takes
    // them and host exists before it is initialised.
    VeskoscreenTest() : host(800, 800), screen(mainThread, clock)
    {
        // Without this, SetPicture would resize the control to the picture and undo the bounds the
        // tests set.
        screen.SetAutoSize(false);
        screen.SetColor(kBackground);
        host.Attach(screen);
    }

    // Host client, screen bitmap and component bounds must agree, or pixel checks at client
    // coordinates would read outside what was painted.
    void SetClient(int32_t width, int32_t height)
    {
        host.Client = {0, 0, width, height};
        host.Screen = gfx::Bitmap(width, height);
        screen.SetBounds(0, 0, width, height);
    }

    // Brings a picture of the given size into the display with an instant cut, unthreaded.
    void ShowPicture(int32_t width, int32_t height, gfx::ColorRef color = kRed)
    {
        TPicture picture;
        picture.SetBitmap(gfx::Bitmap(width, height, color));
        screen.SetPicture(&picture);
        screen.Style = 0;
        screen.Threaded = false;
        // With Threaded off, Execute finishes before returning, which the following assertion
        // checks.
        screen.Execute();
        ASSERT_FALSE(screen.Busy());
        // The transition's own repaints would otherwise be counted by tests that inspect
        // Invalidated.
        host.Invalidated.clear();
    }

    platform::MainThreadQueue mainThread;
    platform::FakeClock clock;
    TRecordingScreenHost host;
    TTestScreen screen;
};

TEST(FitRect, KeepsTheSourceAspectCentredInTheTarget)
{
    struct Case {
        gfx::Rect source;
        gfx::Rect target;
        gfx::Rect expected;
    };
    // Traced: 400x300 into 800x800 scales by 2 to 800x600, top (800-600)/2 = 100; 300x400 into
    // 800x600 scales by 1.5 to 450x600, left (800-450)/2 = 175; 3x1 into 10x10 gives height 3 and
    // top (10-3)/2 = 3.
    const Case cases[] = {
        {{0, 0, 400, 300}, {0, 0, 800, 800}, {0, 100, 800, 700}}, // the width limits
        {{0, 0, 300, 400}, {0, 0, 800, 600}, {175, 0, 625, 600}}, // the height limits
        {{0, 0, 400, 300}, {10, 20, 810, 620}, {10, 20, 810, 620}}, // same aspect, offset target
        {{0, 0, 3, 1}, {0, 0, 10, 10}, {0, 3, 10, 6}},              // 10/3 rounds to 3
        {{0, 0, 0, 0}, {0, 0, 10, 10}, {5, 5, 5, 5}},               // no area, no aspect
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRect(c.source, c.target), c.expected) << c.source << " in " << c.target;
}

TEST_F(VeskoscreenTest, StepIsLimitedToOneToAHundred)
{
    // Each pair is the value written and the value read back: below 1 reads 1, above 100 reads
    // 100.
    const std::pair<int32_t, uint16_t> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {4, 4}, {100, 100}, {250, 100}};
    for (auto [written, read] : cases) {
        screen.SetStep(written);
        EXPECT_EQ(screen.Step(), read) << written;
    }
}

TEST_F(VeskoscreenTest, CentredImageLargerThanTheControlIsCroppedEquallyOnBothSides)
{
    SetClient(100, 100);
    screen.SetCenter(true);
    ShowPicture(307, 200);
    // (100 - 307) div 2 truncates toward zero: -103, not -104.
    EXPECT_EQ(screen.ImageRect(), (gfx::Rect{-103, -50, 204, 150}));

    // Uncentred, the image sits at the control's origin at full size, whatever the control's size.
    screen.SetCenter(false);
    EXPECT_EQ(screen.ImageRect(), (gfx::Rect{0, 0, 307, 200}));
}

TEST_F(VeskoscreenTest, InvalidatedFrameAreaNeverLeavesTheImage)
{
    SetClient(100, 100);
    screen.SetBounds(10, 20, 100, 100);
    screen.SetCenter(true);
    ShowPicture(60, 40);
    // Centred in 100x100: left (100-60)/2 = 20, top (100-40)/2 = 30.
    ASSERT_EQ(screen.ImageRect(), (gfx::Rect{20, 30, 80, 70}));

    // Traced: adding the corner (20, 30) gives {15, 40, 120, 60}; clamping to the image gives {20,
    // 40, 80, 60}; adding the bounds' offset (10, 20) gives {30, 60, 90, 80}.
    screen.InvalidateFrameRect({-5, 10, 100, 30});
    // Moved by the image's corner, clamped to the image, then moved into the parent.
    ASSERT_EQ(host.Invalidated.size(), 1u);
    EXPECT_EQ(host.Invalidated[0], (gfx::Rect{30, 60, 90, 80}));
}

TEST_F(VeskoscreenTest, StretchedFrameAreaIsMappedOntoWhereTheImageIsShown)
{
    SetClient(800, 800);
    ShowPicture(400, 300);
    screen.SetStretch(true);
    screen.SetStretchFine(true);
    host.Invalidated.clear();
    // Fine stretch fits 400x300 to {0, 100, 800, 700}, a scale of 2: x 0..200 maps to 0..400, y
    // 0..150 maps to 100..400.
    screen.InvalidateFrameRect({0, 0, 200, 150});
    ASSERT_EQ(host.Invalidated.size(), 1u);
    EXPECT_EQ(host.Invalidated[0], (gfx::Rect{0, 100, 400, 400}));

    // Plain stretch fills the whole 800x800 client, so x scales by 2 and y by 800/300: y 100 gives
    // 266.7 and 200 gives 533.3, rounded to 267 and 533.
    screen.SetStretchFine(false);
    host.Invalidated.clear();
    screen.InvalidateFrameRect({100, 100, 300, 200});
    ASSERT_EQ(host.Invalidated.size(), 1u);
    EXPECT_EQ(host.Invalidated[0], (gfx::Rect{200, 267, 600, 533}));
}

TEST_F(VeskoscreenTest, FineStretchPaintsTheImageIntoTheFittedRectangle)
{
    struct Case {
        int32_t clientWidth, clientHeight, imageWidth, imageHeight;
        gfx::Rect expected;
    };
    const Case cases[] = {
        {800, 800, 400, 300, {0, 100, 800, 700}},
        {800, 600, 300, 400, {175, 0, 625, 600}},
    };
    for (const Case& c : cases) {
        SetClient(c.clientWidth, c.clientHeight);
        screen.SetStretch(true);
        screen.SetStretchFine(true);
        ShowPicture(c.imageWidth, c.imageHeight, kRed);
        host.Paint();

        const gfx::Rect& e = c.expected;
        EXPECT_EQ(host.Screen.PixelAt(e.left, e.top), kRed) << e;
        EXPECT_EQ(host.Screen.PixelAt(e.right - 1, e.bottom - 1), kRed) << e;
        // When the fitted rectangle touches the top edge, the pixel just left of it is checked
        // instead, e.g. (174, 0) for the second case.
        const gfx::Point outside = e.top > 0 ? gfx::Point{e.left, e.top - 1} : gfx::Point{e.left - 1, e.top};
        EXPECT_EQ(host.Screen.PixelAt(outside.x, outside.y), kBackground) << e;
        // Likewise below the rectangle, or to its right when it reaches the bottom edge.
        const gfx::Point after = e.bottom < c.clientHeight ? gfx::Point{e.right - 1, e.bottom}
                                                           : gfx::Point{e.right, e.bottom - 1};
        EXPECT_EQ(host.Screen.PixelAt(after.x, after.y), kBackground) << e;
    }
}

TEST_F(VeskoscreenTest, TiledBackgroundStartsAtTheCornerAndCoversTheClient)
{
    SetClient(200, 100);
    gfx::Bitmap tile(64, 64, kGreen);
    // The single blue pixel marks each tile's origin, so the checks below find where every
    // repetition starts.
    tile.SetPixel(0, 0, kBlue);
    TPicture background;
    background.SetBitmap(tile);
    screen.SetBgPicture(&background);
    ASSERT_EQ(screen.BgMode(), bmTiled);

    host.Paint();
    // Without a displayed image only Color and the background are painted: 4 x 2 tiles.
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 4; ++column)
            EXPECT_EQ(host.Screen.PixelAt(64 * column, 64 * row), kBlue) << column << ", " << row;
    // (199, 99) lies at (7, 35) inside the last, clipped tile, so it is green, not a tile corner.
    EXPECT_EQ(host.Screen.PixelAt(199, 99), kGreen);
}

// Beneath an image that covers the client nothing else is painted; one pixel less, and the
// background must show there again rather than what the covering image left in the buffer.
TEST_F(VeskoscreenTest, BackgroundShowsWhereverTheImageLeavesRoom)
{
    SetClient(200, 100);
    TPicture background;
    background.SetBitmap(gfx::Bitmap(64, 64, kGreen));
    screen.SetBgPicture(&background);
    struct Case {
        int32_t width, height;
        gfx::ColorRef lastCorner;
    };
    // The sizes alternate so that a covering image is followed by one that leaves a column or row
    // free; the last case covers the client again after the background has been painted there.
    for (const Case c : {Case{200, 100, kRed}, Case{199, 100, kGreen}, Case{200, 99, kGreen}, Case{200, 100, kRed}}) {
        ShowPicture(c.width, c.height, kRed);
        host.Paint();
        EXPECT_EQ(host.Screen.PixelAt(0, 0), kRed) << c.width << "x" << c.height;
        EXPECT_EQ(host.Screen.PixelAt(199, 99), c.lastCorner) << c.width << "x" << c.height;
    }
}

TEST_F(VeskoscreenTest, CentredAndStretchedBackgrounds)
{
    SetClient(100, 100);
    TPicture background;
    background.SetBitmap(gfx::Bitmap(10, 10, kGreen));
    screen.SetBgPicture(&background);

    screen.SetBgMode(bmCentered);
    host.Paint();
    // The 10x10 picture centred in 100x100 starts at (100-10)/2 = 45, so column 44 still shows
    // Color.
    EXPECT_EQ(host.Screen.PixelAt(45, 45), kGreen);
    EXPECT_EQ(host.Screen.PixelAt(44, 45), kBackground);

    screen.SetBgMode(bmStretched);
    host.Paint();
    EXPECT_EQ(host.Screen.PixelAt(0, 0), kGreen);
    EXPECT_EQ(host.Screen.PixelAt(99, 99), kGreen);
}

// A parent whose copy of the buffer asks for another paint, as a repaint forced from inside a
// paint would.
class TReenteringHost final : public TScreenHost {
public:
    explicit TReenteringHost(TCustomVeskoscreen& component) : component_(component) {}
    [[nodiscard]] gfx::Rect ClientRect() const override { return {0, 0, 10, 10}; }
    void InvalidateRect(const gfx::Rect&) override {}
    void Update() override {}
    [[nodiscard]] gfx::Rect PaintArea() const override { return ClientRect(); }
    void DrawOnCanvas(const gfx::Bitmap&, const gfx::Rect&, gfx::Point) override
    {
        ++paints;
        // The nested request must return without drawing; otherwise this would recurse without
        // end, and paints would exceed 1.
        component_.PaintMessage();
    }
    int paints = 0;

private:
    TCustomVeskoscreen& component_;
};

TEST_F(VeskoscreenTest, PaintRequestsDuringAPaintOrOffTheMainThreadAreDropped)
{
    TReenteringHost reentering(screen);
    screen.SetParent(&reentering);
    screen.PaintMessage();
    EXPECT_EQ(reentering.paints, 1);
    EXPECT_FALSE(screen.Painting());

    // A request from another thread is dropped, so the count stays at one.
    std::thread other([this] { screen.PaintMessage(); });
    other.join();
    EXPECT_EQ(reentering.paints, 1);
}

TEST_F(VeskoscreenTest, PictureChangesResizeTheControlUnlessAligned)
{
    int changes = 0;
    screen.OnChange = [&](TCustomVeskoscreen&) { ++changes; };
    screen.SetAutoSize(true);
    TPicture picture;
    picture.SetBitmap(gfx::Bitmap(30, 20));
    screen.SetPicture(&picture);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(screen.ClientRect(), (gfx::Rect{0, 0, 30, 20}));

    // Once aligned to the client, the control takes the host's 800x800 client regardless of the
    // picture.
    screen.SetAlign(alClient);
    ASSERT_EQ(screen.ClientRect(), (gfx::Rect{0, 0, 800, 800}));
    // Turning AutoSize off and on while aligned must leave the aligned size in place; a later
    // picture still fires OnChange but does not shrink the control.
    screen.SetAutoSize(false);
    screen.SetAutoSize(true);
    picture.SetBitmap(gfx::Bitmap(50, 40));
    screen.SetPicture(&picture);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(screen.ClientRect(), (gfx::Rect{0, 0, 800, 800}));
}

TEST_F(VeskoscreenTest, DisplaySettingsRepaintOnlyWhenTheyChangeSomethingShown)
{
    screen.SetStretch(true);
    screen.SetCenter(true);
    // Both setters changed values, yet nothing was invalidated because no image is displayed.
    EXPECT_TRUE(host.Invalidated.empty()) << "nothing is displayed yet";

    ShowPicture(20, 20);
    screen.SetStretch(false);
    EXPECT_EQ(host.Invalidated.size(), 1u);
    screen.SetStretch(false);
    EXPECT_EQ(host.Invalidated.size(), 1u) << "an unchanged value repaints nothing";
    screen.SetBgMode(bmCentered);
    EXPECT_EQ(host.Invalidated.size(), 1u) << "there is no background picture";
}

TEST_F(VeskoscreenTest, ClearDropsTheDisplayedImage)
{
    ShowPicture(20, 20);
    screen.Clear();
    EXPECT_TRUE(screen.DisplayBitmap().IsEmpty());
    ASSERT_EQ(host.Invalidated.size(), 1u);
    // The whole control is invalidated, given by its bounds rectangle in the parent.
    EXPECT_EQ(host.Invalidated[0], screen.BoundsRect());
}

// A display that fills the control goes to the screen as it is, without the paint buffer. What
// the screen shows is still what the next transition starts from, also after Clear has dropped
// the display before anything was painted again.
TEST_F(VeskoscreenTest, TheNextTransitionStartsFromWhatTheScreenShows)
{
    SetClient(60, 40);
    ShowPicture(60, 40, kRed);
    ShowPicture(60, 40, kBlue);
    EXPECT_EQ(host.Screen, gfx::Bitmap(60, 40, kBlue));
    // A full-size display reaches the screen directly; the paint buffer is still kept equal to
    // what was shown.
    EXPECT_EQ(screen.PaintBuffer(), gfx::Bitmap(60, 40, kBlue));

    ShowPicture(60, 40, kGreen);
    // Clear drops the green display, but the screen still shows green, which the next transition
    // must start from.
    screen.Clear();
    TPicture next;
    next.SetBitmap(gfx::Bitmap(60, 40, kRed));
    screen.SetPicture(&next);
    // Manual is set before Execute so that the old frame can be inspected before Stop ends the
    // transition.
    screen.SetManual(true);
    screen.Execute();
    ASSERT_NE(screen.OldFrame(), nullptr);
    EXPECT_EQ(*screen.OldFrame(), gfx::Bitmap(60, 40, kGreen));
    screen.Stop();
}

TEST_F(VeskoscreenTest, OldFrameIsTheScreenUnderTheNewImageWithoutDistortion)
{
    SetClient(100, 100);
    screen.SetCenter(true);
    gfx::Bitmap halves(100, 100, kBlue);
    gfx::Fill(halves, {50, 0, 100, 100}, kGreen);
    TPicture first;
    first.SetBitmap(halves);
    screen.SetPicture(&first);
    screen.Style = 0;
    screen.Threaded = false;
    screen.Execute();
    host.Paint();

    // A wider picture reaches past the control on both sides: the part beyond it has no
    // screen under it and shows Color; the rest keeps its place and scale.
    TPicture wide;
    wide.SetBitmap(gfx::Bitmap(200, 100, kRed));
    // 200 wide centred in 100 gives left (100-200)/2 = -50, so image x equals screen x plus 50:
    // 0..49 and 150..199 lie off the screen, 50..99 over the blue half and 100..149 over the green
    // half.
    screen.SetPicture(&wide);
    screen.SetManual(true);
    screen.Execute();
    ASSERT_NE(screen.OldFrame(), nullptr);
    const gfx::Bitmap& old = *screen.OldFrame();
    EXPECT_EQ(old.PixelAt(49, 0), kBackground);
    EXPECT_EQ(old.PixelAt(50, 0), kBlue);
    EXPECT_EQ(old.PixelAt(99, 99), kBlue);
    EXPECT_EQ(old.PixelAt(100, 0), kGreen);
    EXPECT_EQ(old.PixelAt(149, 99), kGreen);
    EXPECT_EQ(old.PixelAt(150, 0), kBackground);
    screen.Stop();
}

} // namespace
