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
    char name[] = "show_widget_test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    platform::QtMainThread mainThread;
    platform::SystemClock clock;

    platform::VeskoscreenWidget widget(mainThread, clock, {});
    widget.resize(64, 48);
    widget.show();
    TVeskoscreen& screen = widget.Screen();
    screen.SetAlign(alClient);
    screen.SetColor(gfx::MakeColor(0, 0, 0));
    ASSERT_EQ(screen.ClientRect(), (gfx::Rect{0, 0, 64, 48}));

    // Distinct red, green and blue bytes show that the buffer's byte order reaches Qt intact.
    const gfx::ColorRef colour = gfx::MakeColor(250, 120, 10);
    TPicture picture;
    picture.SetBitmap(gfx::Bitmap(64, 48, colour));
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
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(250, 120, 10));
    EXPECT_EQ(shown.pixelColor(63, 47), QColor(250, 120, 10));
}

} // namespace
