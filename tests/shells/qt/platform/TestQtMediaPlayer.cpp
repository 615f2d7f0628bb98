#include "shells/qt/platform/media/QtMediaPlayer.h"
#include "tests/SoundFiles.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTest>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

namespace {

int argc = 1;
char programName[] = "qt_media_player_test";
char* argv[] = {programName, nullptr};

// Plays to its end headless: GStreamer falls back to a fake sink without a sound device, which
// plays in real time.
constexpr double kToneSeconds = 0.4;
constexpr int kEndWaitMs = 10000;

class QtMediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        player = service.CreateMediaPlayer();
        player->OnNotify = [this] { ++notifications; };
    }

    QCoreApplication application{argc, argv};
    platform::QtMediaPlayerService service;
    TempFolder folder;
    std::unique_ptr<platform::MediaPlayer> player;
    int notifications = 0;
};

// Every format the device must play, told by content: each file carries a wrong extension too.
TEST_F(QtMediaPlayerTest, PlaysEachFormatToItsEndWithOneNotification)
{
    for (const char* name : {"tone.wav", "tone.ogg", "tone.flac", "tone.mp3"}) {
        SCOPED_TRACE(name);
        const std::string made = MakeToneFile(folder.Path(), name, kToneSeconds);
        const std::string disguised = made + ".dat";
        std::filesystem::rename(made, disguised);
        notifications = 0;
        player->Close();
        player->Open(disguised);
        player->Play();
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_TRUE(QTest::qWaitFor([&] { return notifications > 0; }, kEndWaitMs)) << "never ended";
        EXPECT_FALSE(player->IsPlaying());
        QTest::qWait(300);
        EXPECT_EQ(notifications, 1);
    }
}

TEST_F(QtMediaPlayerTest, MissingOrFolderFileDoesNotOpen)
{
    EXPECT_THROW(player->Open((folder.Path() / "none.wav").string()), std::runtime_error);
    EXPECT_THROW(player->Open(folder.Path().string()), std::runtime_error);
}

// A file that opens but turns out unplayable ends without a notification.
TEST_F(QtMediaPlayerTest, CorruptFileEndsSilently)
{
    std::string noise(20000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    player->Open(folder.Write("noise.wav", noise));
    player->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player->IsPlaying(); }, kEndWaitMs));
    QTest::qWait(500);
    EXPECT_EQ(notifications, 0);
}

// Stop notifies once, through the event loop, so the handler may start the next file; closing
// while playing does not notify. Without a sound device, GStreamer on a busy machine at times
// reports the end of a long file right at its start; that end is notified like any other, and
// then Stop has nothing left to end.
TEST_F(QtMediaPlayerTest, StopNotifiesOnceAfterReturningAndCloseNever)
{
    const std::string tone = MakeToneFile(folder.Path(), "long.wav", 5.0);
    player->Open(tone);
    player->Play();
    QTest::qWait(200);
    const int endedEarly = notifications;
    player->Stop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(notifications, endedEarly) << "notified inside Stop";
    player->Close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return notifications == 1; }, kEndWaitMs));
    QTest::qWait(300);
    EXPECT_EQ(notifications, 1) << "one play, two notifications";

    player->Open(tone);
    player->Play();
    QTest::qWait(200);
    const int beforeClose = notifications;
    player->Close();
    QTest::qWait(500);
    EXPECT_EQ(notifications, beforeClose) << "notified after Close";
}

size_t EntriesOf(const char* folder)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                             std::filesystem::directory_iterator()));
}

// The timers that fire while the program idles: a timer left running by a closed file shows.
size_t TimersFiringWhileIdle()
{
    struct TimerWatch : QObject {
        std::set<std::pair<QObject*, int>> seen;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (event->type() == QEvent::Timer)
                seen.emplace(receiver, static_cast<QTimerEvent*>(event)->timerId());
            return false;
        }
    } watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    QTest::qWait(1500);
    QCoreApplication::instance()->removeEventFilter(&watch);
    return watch.seen.size();
}

TEST_F(QtMediaPlayerTest, ManyCyclesLeaveNoThreadFileOrTimerBehind)
{
    // Each cycle builds a GStreamer pipeline, which takes about a second under AddressSanitizer;
    // there the cycles look for memory faults, and the plain build counts 200 for growth.
#ifdef __SANITIZE_ADDRESS__
    constexpr int kCycles = 20;
#else
    constexpr int kCycles = 200;
#endif
    const std::string tone = MakeToneFile(folder.Path(), "cycle.wav", 2.0);
    const auto cycle = [&] {
        player->Open(tone);
        player->Play();
        QTest::qWait(10);
        player->Stop();
        player->Close();
    };
    // GStreamer keeps a fixed pool of threads once it has started; only growth is a leak. A
    // stopped pipeline's threads end a little later, longer on a busy machine: the counts are
    // taken once they have settled, and a leak is a count that never comes back down.
    for (int i = 0; i < 5; ++i)
        cycle();
    const auto settled = [] {
        size_t threads = EntriesOf("/proc/self/task");
        for (int wait = 0; wait < 50; ++wait) {
            QTest::qWait(100);
            const size_t now = EntriesOf("/proc/self/task");
            if (now == threads)
                break;
            threads = now;
        }
        return threads;
    };
    const size_t threads = settled();
    const size_t files = EntriesOf("/proc/self/fd");
    const size_t timers = TimersFiringWhileIdle();
    for (int i = 0; i < kCycles; ++i)
        cycle();
    // A leak grows with the cycles. A thread or a file that GStreamer or the sound server's client
    // starts once, late in the run, is not one: on busy machines one more of either was seen
    // after 200 cycles, while the client retried its connection to the sound server.
    const size_t oneOffs = kCycles / 20;
    EXPECT_TRUE(QTest::qWaitFor([&] { return EntriesOf("/proc/self/task") <= threads + oneOffs; }, 10'000))
        << EntriesOf("/proc/self/task") << " threads, " << threads << " before";
    EXPECT_TRUE(QTest::qWaitFor([&] { return EntriesOf("/proc/self/fd") <= files + oneOffs; }, 10'000))
        << EntriesOf("/proc/self/fd") << " open files, " << files << " before";
    EXPECT_LE(TimersFiringWhileIdle(), timers);
    EXPECT_EQ(notifications, 5 + kCycles);
}

} // namespace
