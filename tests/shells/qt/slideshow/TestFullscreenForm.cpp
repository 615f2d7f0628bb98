/*
 * Drives the slideshow's full-screen form under Qt, with a fake clock and timers and classes that
 * record what the form asks of the screen-saver inhibitor, the cursor and the music. ShowForm
 * builds each form from the fixture's services and from the global Settings as they stand at that
 * moment, so a test changes Settings before it calls ShowForm. Input goes through QTest to the
 * form's window handle. The tests check which keys, clicks and moves end the run, what ending
 * restores, and whether the closing message appears.
 */
#include "shells/qt/slideshow/FullscreenFormP.h"

#include "platform/FakeClock.h"
#include "platform/FakeTimers.h"
#include "platform/MemoryRegistry.h"
#include "platform/SessionLocker.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace {

// Keeps only the last state the form set, so a test reads whether the saver is currently marked
// running.
class RecordingInhibitor final : public platform::ScreenSaverInhibitor {
public:
    void SetSaverRunning(bool running) override { Running = running; }
    bool Running = false;
};

class NoCursorDisplay final : public platform::CursorDisplay {
public:
    void SetCursorVisible(bool) override {}
};

// The window's tests run without password protection, so no lock is ever asked for.
class NoLocker final : public platform::SessionLocker {
public:
    Result Lock(std::intptr_t) override { return {Outcome::NoLocker, "no locker in this test"}; }
    bool Answers() override { return false; }
};

// Logs each music call in the order made; a full run is expected to leave exactly start, clear,
// stop.
class RecordingMusic final : public TSaverMusic {
public:
    void StartMusic() override { Calls.push_back("start"); }
    void ClearMusicList() override { Calls.push_back("clear"); }
    void StopMusic() override { Calls.push_back("stop"); }
    std::vector<std::string> Calls;
};

// Counts the presses that reach a widget.
class PressCounter final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++Presses;
        // Returning false lets every event go on to the widget, so the filter only counts and
        // changes nothing.
        return false;
    }
    int Presses = 0;
};

// QApplication takes argc by reference and needs argc and argv to stay valid while it lives, hence
// storage at namespace scope.
int argc = 1;
char programName[] = "slideshow_fullscreen_form_test";
char* argv[] = {programName, nullptr};

class FullscreenFormTest : public ::testing::Test {
protected:
    // Settings and SaverMode are globals, so each test resets them here, with key and mouse
    // presses ending the run in run mode; this keeps one test's changes from reaching the next.
    FullscreenFormTest()
    {
        Settings = TSaverSetting{};
        Settings.KeyboardPress = true;
        Settings.MousePress = true;
        SaverMode = smRun;
    }

    // Shows a form with the current settings and the recording services.
    std::unique_ptr<TFullscreenForm> ShowForm()
    {
        // The form reads the settings when it is built, which is why tests set Settings before
        // this call.
        auto form = std::make_unique<TFullscreenForm>(TSaverWindowServices{mainThread, clock, timers}, saverSystem,
                                                      &music);
        form->OnClosed = [this] { ++closings; };
        form->ShowFullScreen();
        // Input is sent to the window handle only after the window is exposed, so that no key or
        // click is lost before the window exists on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    // Members are built in declaration order: the application comes first, because widgets need
    // it, and the timers and the saver system come after the clock and the services they take.
    QApplication application{argc, argv};
    platform::MainThreadQueue mainThread;
    platform::FakeClock clock;
    platform::FakeTimerService timers{clock};
    RecordingInhibitor inhibitor;
    NoCursorDisplay cursorDisplay;
    platform::CursorCounter cursor{cursorDisplay};
    platform::MemoryRegistry registry;
    NoLocker locker;
    TSaverSystem saverSystem{inhibitor, cursor, registry, locker};
    RecordingMusic music;
    int closings = 0;
};

TEST_F(FullscreenFormTest, ShowingStartsTheRunAndAKeyEndsIt)
{
    auto form = ShowForm();
    EXPECT_TRUE(inhibitor.Running);
    EXPECT_FALSE(cursor.Visible());
    ASSERT_NE(form->Runner(), nullptr);
    // An enabled step timer shows that the run has begun.
    EXPECT_TRUE(form->Runner()->StepTimer->Enabled());

    QTest::keyClick(form->windowHandle(), Qt::Key_A);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(inhibitor.Running);
    EXPECT_TRUE(cursor.Visible());
    EXPECT_FALSE(form->Runner()->StepTimer->Enabled());
    // Ending the run must start, clear and stop the music, in that order and once each.
    EXPECT_EQ(music.Calls, (std::vector<std::string>{"start", "clear", "stop"}));
}

TEST_F(FullscreenFormTest, ClosingClickNeverReachesTheShow)
{
    auto form = ShowForm();
    PressCounter counter;
    form->findChild<platform::VeskoscreenWidget*>()->installEventFilter(&counter);
    // The click closes the form before the press can reach the show's widget, so the counter must
    // stay at zero.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(counter.Presses, 0);
}

TEST_F(FullscreenFormTest, WithOnlyEscKeyExitOtherInputLeavesTheSaverRunning)
{
    Settings.OnlyEscKeyExit = true;
    auto form = ShowForm();
    // With OnlyEscKeyExit set, neither a space nor a right click may end the run; only the Esc key
    // below does.
    QTest::keyClick(form->windowHandle(), Qt::Key_Space);
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(closings, 0);
    QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(closings, 1);
}

TEST_F(FullscreenFormTest, MouseTimerGivesTheMoveAllowanceBack)
{
    Settings.MouseMove = true;
    auto form = ShowForm();
    // Six moves bring the allowance down to zero while the form stays open; advancing the fake
    // timers by 2000 ms must then restore the full TExitRules::kMouseMoveAllowance.
    for (int move = 0; move < 6; ++move)
        QTest::mouseMove(form->windowHandle(), QPoint(10 + move * 10, 10));
    EXPECT_EQ(form->ExitRules().MouseMoveAllowance, 0);
    timers.Advance(2000);
    EXPECT_EQ(form->ExitRules().MouseMoveAllowance, TExitRules::kMouseMoveAllowance);
    EXPECT_EQ(closings, 0);
}

TEST_F(FullscreenFormTest, ClosingMessageBearsTheShowsTitle)
{
    SaverName = "Show";
    Settings.ScrName = "Holiday pictures";
    // The $$ in the nag text must turn into CR LF in the box's text, and the box's title must come
    // from ScrName.
    Settings.nagText = "Thanks$$for watching";
    auto form = ShowForm();
    QString title;
    QString text;
    // The box is modal: it is read and acknowledged from inside its own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    // The key press shows the modal box, and it returns only after the queued callback has read
    // the box and accepted it.
    QTest::keyClick(form->windowHandle(), Qt::Key_A);
    EXPECT_EQ(title, QStringLiteral("Holiday pictures"));
    EXPECT_EQ(text, QStringLiteral("Thanks\r\nfor watching"));
    EXPECT_EQ(closings, 1);
}

// A request to end from the system closes like a key press, without waiting for anyone to read
// the closing message.
TEST_F(FullscreenFormTest, EndingWithoutMessageClosesWithoutTheMessage)
{
    Settings.nagText = "Thanks for watching";
    auto form = ShowForm();
    bool boxShown = false;
    // Should the box come, it is acknowledged, so that the test fails rather than hangs.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxShown = true;
            box->accept();
        }
    });
    // Ending this way must restore the inhibitor, the cursor and the music just as a key press
    // does, without showing the box.
    form->EndWithoutMessage();
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(inhibitor.Running);
    EXPECT_TRUE(cursor.Visible());
    EXPECT_EQ(music.Calls, (std::vector<std::string>{"start", "clear", "stop"}));

    form->EndWithoutMessage(); // a second signal finds the run over
    EXPECT_EQ(closings, 1);
}

} // namespace
