#include "shells/qt/platform/VeskoscreenWidget.h"

#include "platform/Clock.h"
#include "shells/qt/platform/QtMainThread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPalette>
#include <QScreen>

#include <memory>

namespace {

class VeskoscreenWidgetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "qt_veskoscreen_widget_test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application_.reset(); }

private:
    static inline std::unique_ptr<QApplication> application_;
};

TEST_F(VeskoscreenWidgetTest, ShowsATransitionOnTheWidgetInTrueColours)
{
    platform::QtMainThread mainThread;
    platform::SystemClock clock;

    // The widget sits inside its window away from the corner, so its pixels must land on the
    // window's surface shifted, and leave the window's own pixels around it alone.
    QWidget window;
    window.resize(90, 70);
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(QColor(1, 2, 3)));
    platform::VeskoscreenWidget widget(mainThread, clock, {}, &window);
    // A width that is no multiple of a vector's pixels, so the ends of rows are converted too.
    widget.setGeometry(13, 7, 67, 49);
    window.show();
    TVeskoscreen& screen = widget.Screen();
    screen.SetAlign(alClient);
    screen.SetColor(gfx::MakeColor(0, 0, 0));
    ASSERT_EQ(screen.ClientRect(), (gfx::Rect{0, 0, 67, 49}));

    // Red, green and blue bytes that differ from each other and from pixel to pixel show that
    // every pixel reaches Qt in place and in its byte order.
    const auto colourAt = [](int x, int y) {
        return QColor(3 * x, 5 * y, 255 - 2 * x - y);
    };
    gfx::Bitmap pattern(67, 49);
    for (int y = 0; y < 49; ++y) {
        for (int x = 0; x < 67; ++x) {
            const QColor colour = colourAt(x, y);
            pattern.SetPixel(x, y,
                             gfx::MakeColor(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                                            static_cast<uint8_t>(colour.blue())));
        }
    }
    TPicture picture;
    picture.SetBitmap(pattern);
    screen.SetPicture(&picture);
    screen.Style = 1;
    screen.SetStep(50);
    screen.Delay = 1;
    bool completed = false;
    screen.OnComplete = [&](TCustomVeskoscreen&) { completed = true; };
    screen.Execute();
    // The worker's steps reach the main thread through Qt's own event loop here.
    while (!completed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // What the paints left on the window's surface, and the widget painted afresh on its own.
    const QImage surface = window.screen()->grabWindow(window.winId()).toImage();
    const QImage shown = widget.grab().toImage();
    for (int y = 0; y < 49; ++y) {
        for (int x = 0; x < 67; ++x) {
            ASSERT_EQ(surface.pixelColor(13 + x, 7 + y), colourAt(x, y)) << x << ", " << y;
            ASSERT_EQ(shown.pixelColor(x, y), colourAt(x, y)) << x << ", " << y;
        }
    }
    for (const QPoint outside : {QPoint(12, 7), QPoint(13, 6), QPoint(80, 55), QPoint(79, 56)})
        EXPECT_EQ(surface.pixelColor(outside), QColor(1, 2, 3)) << outside.x() << ", " << outside.y();
}

// Starts a transition to a picture of one colour that fills the screen.
void StartTransitionTo(TVeskoscreen& screen, gfx::ColorRef colour)
{
    TPicture picture;
    picture.SetBitmap(gfx::Bitmap(screen.Width(), screen.Height(), colour));
    screen.SetPicture(&picture);
    screen.Execute();
}

// Each step repaints only what it changed. What it changed must still reach the screen at once,
// and what earlier paints put on screen must stay there, also after the window is partly
// uncovered.
TEST_F(VeskoscreenWidgetTest, AStepRepaintsWhatItChangedAndKeepsTheRest)
{
    platform::QtMainThread mainThread;
    platform::SystemClock clock;
    platform::VeskoscreenWidget widget(mainThread, clock, {});
    widget.resize(100, 40);
    widget.show();
    QCoreApplication::processEvents();
    TVeskoscreen& screen = widget.Screen();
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
    widget.repaint(QRect(70, 0, 30, 40)); // a part of the window uncovered, away from the change

    // The offscreen platform's grab reads the window's surface as the paints left it, where the
    // widget's own grab would paint it all afresh.
    const QImage shown = widget.screen()->grabWindow(widget.winId()).toImage();
    const auto colourAt = [&](int x) {
        const QColor colour = shown.pixelColor(x, 20);
        return gfx::MakeColor(static_cast<uint8_t>(colour.red()), static_cast<uint8_t>(colour.green()),
                              static_cast<uint8_t>(colour.blue()));
    };
    for (const int x : {0, 29})
        EXPECT_EQ(colourAt(x), newColour) << x;
    for (const int x : {30, 69, 70, 99})
        EXPECT_EQ(colourAt(x), oldColour) << x;
    // The paint buffer follows what was put on screen.
    EXPECT_EQ(screen.PaintBuffer().PixelAt(29, 20), newColour);
    EXPECT_EQ(screen.PaintBuffer().PixelAt(30, 20), oldColour);
    screen.Stop();
}

} // namespace
