#include "platform/qt/VeskoscreenWidget.h"

#include "platform/Clock.h"
#include "platform/qt/QtMainThread.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>

namespace {

TEST(VeskoscreenWidget, ShowsATransitionOnTheWidgetInTrueColours)
{
    int argc = 1;
    char name[] = "qt_veskoscreen_widget_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    platform::QtMainThread mainThread;
    platform::SystemClock clock;

    platform::VeskoscreenWidget widget(mainThread, clock, {});
    // A width that is no multiple of a vector's pixels, so the ends of rows are converted too.
    widget.resize(67, 49);
    widget.show();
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

    const QImage shown = widget.grab().toImage();
    for (int y = 0; y < 49; ++y) {
        for (int x = 0; x < 67; ++x)
            ASSERT_EQ(shown.pixelColor(x, y), colourAt(x, y)) << x << ", " << y;
    }
}

} // namespace
