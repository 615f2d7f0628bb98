// The media player on the system's Media Control Interface, playing for real: under Wine the
// sound goes through its ALSA driver to ALSA's null device, by the configuration that the test
// run gives (CMakeLists.txt).

#include "shells/win32/platform/media/MciMediaPlayer.h"

#include "platform/FileSystem.h"
#include "tests/TempFolder.h"
#include "tests/TestData.h"
#include "tests/shells/win32/platform/MessageLoop.h"
#include "tests/shells/win32/platform/media/WaveFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <utility>

using namespace std::chrono_literals;

namespace {

class MciMediaPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        player = service.CreateMediaPlayer();
        player->OnNotify = [this] { ++notifications; };
    }

    // A copy of `file` in the test's folder under `name`, in UTF-8 as the program holds names.
    std::string CopyAs(const std::filesystem::path& file, const std::string& name) const
    {
        const std::filesystem::path copy = folder.Path() / platform::ToFileSystemPath(name);
        std::filesystem::copy_file(file, copy);
        return platform::FromFileSystemPath(copy);
    }

    // Plays `file` from its opening, and answers whether its one notification came.
    bool PlayToTheEnd(const std::string& file)
    {
        notifications = 0;
        player->Open(file);
        player->Play();
        EXPECT_TRUE(player->IsPlaying());
        EXPECT_EQ(notifications, 0) << "notified inside Play";
        return RunMessageLoopUntil([&] { return notifications > 0; });
    }

    platform::MciMediaPlayerService service;
    TempFolder folder;
    std::unique_ptr<platform::MediaPlayer> player;
    int notifications = 0;
};

// Each type, under its own name and under one that tells nothing or lies: the wave device takes
// the WAV file by its extension, the content device everything else. One name has spaces and a
// letter beyond ASCII.
TEST_F(MciMediaPlayerTest, PlaysEachTypeToItsEndWithOneNotification)
{
    const std::string wav = WriteToneWave(folder.Path() / "tone.wav", 1.0);
    const std::string files[] = {
        wav,
        CopyAs(wav, "Wav-Ton für den Abend.dat"),
        CopyAs(TEST_OGG_FILE, "tone.ogg"),
        CopyAs(TEST_OGG_FILE, "ogg-tone.dat"),
        CopyAs(TestDataFile("music/tone-2s.mp3"), "tone.mp3"),
        CopyAs(TestDataFile("music/tone-2s.mp3"), "mp3-tone.wav"),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(PlayToTheEnd(file)) << "never ended";
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_TRUE(player->PlayedSound());
        RunMessageLoopFor(300ms);
        EXPECT_EQ(notifications, 1);
    }
}

// Played again, the file starts over and ends once more: the end of the first play must not end
// the second.
TEST_F(MciMediaPlayerTest, PlaysTheSameFileAgainFromItsStart)
{
    ASSERT_TRUE(PlayToTheEnd(WriteToneWave(folder.Path() / "tone.wav", 0.5)));
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(RunMessageLoopUntil([&] { return notifications == 2; }));
    RunMessageLoopFor(300ms);
    EXPECT_EQ(notifications, 2);
}

// What cannot be played fails on Open, or plays and ends without a word.
TEST_F(MciMediaPlayerTest, WhatCannotBePlayedFailsOnOpenOrEndsSilently)
{
    std::string noise(20000, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    const std::string files[] = {
        (folder.Path() / "missing.wav").string(),
        folder.Path().string(),
        folder.Write("noise.wav", noise),
        folder.Write("noise.dat", noise),
        CopyAs(TestDataFile("music/corrupt.mp3"), "corrupt.mp3"),
    };
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        notifications = 0;
        try {
            player->Open(file);
        } catch (const std::runtime_error&) {
            continue;
        }
        player->Play();
        EXPECT_TRUE(RunMessageLoopUntil([&] { return !player->IsPlaying(); })) << "plays for ever";
        RunMessageLoopFor(300ms);
        EXPECT_EQ(notifications, 0);
    }
}

// The wave device opens a file of a header alone, and would then play it for ever without a
// word; it ends at once, notified, and holds no sound.
TEST_F(MciMediaPlayerTest, AFileOfAHeaderAloneEndsAtOnceWithoutSound)
{
    EXPECT_TRUE(PlayToTheEnd(WriteToneWave(folder.Path() / "header.wav", 0)));
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->PlayedSound());
    RunMessageLoopFor(300ms);
    EXPECT_EQ(notifications, 1);
}

// Stop notifies once, through the message loop, so the handler may start the next file, and
// Close after it does not take that back; closing while playing does not notify. On the wave
// device and on the DirectShow device, which report a stopped play each in their own way.
TEST_F(MciMediaPlayerTest, StopNotifiesOnceAfterReturningAndCloseNever)
{
    const std::string files[] = {WriteToneWave(folder.Path() / "long.wav", 5.0),
                                 CopyAs(TestDataFile("music/tone-2s.mp3"), "tone.mp3")};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        notifications = 0;
        player->Open(file);
        player->Play();
        RunMessageLoopFor(200ms);
        player->Stop();
        EXPECT_FALSE(player->IsPlaying());
        EXPECT_TRUE(player->PlayedSound());
        EXPECT_EQ(notifications, 0) << "notified inside Stop";
        player->Close();
        EXPECT_TRUE(RunMessageLoopUntil([&] { return notifications == 1; }));
        RunMessageLoopFor(300ms);
        EXPECT_EQ(notifications, 1) << "one play, two notifications";

        player->Open(file);
        player->Play();
        RunMessageLoopFor(200ms);
        player->Close();
        RunMessageLoopFor(500ms);
        EXPECT_EQ(notifications, 1) << "notified after Close";
    }

    // A player that goes with its stop's notification still on the way takes it along.
    notifications = 0;
    player->Open(files[0]);
    player->Play();
    player->Stop();
    player.reset();
    RunMessageLoopFor(300ms);
    EXPECT_EQ(notifications, 0);
}

// The message-only windows of this process.
size_t MessageWindows()
{
    size_t count = 0;
    for (HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); window != nullptr;
         window = ::FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        count += process == ::GetCurrentProcessId() ? 1 : 0;
    }
    return count;
}

size_t Threads()
{
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    size_t count = 0;
    for (BOOL more = ::Thread32First(snapshot, &entry); more; more = ::Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == ::GetCurrentProcessId() ? 1 : 0;
    ::CloseHandle(snapshot);
    return count;
}

size_t Handles()
{
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return count;
}

// The timers that tick while the program idles: one left running by a closed file shows.
size_t TimersTickingWhileIdle()
{
    std::set<std::pair<HWND, WPARAM>> seen;
    const auto end = std::chrono::steady_clock::now() + 1500ms;
    while (std::chrono::steady_clock::now() < end) {
        ::MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER)
                seen.emplace(message.hwnd, message.wParam);
            ::DispatchMessageW(&message);
        }
    }
    return seen.size();
}

// A leak grows with the cycles; a thread that the system starts once and keeps does not, so the
// counts are taken after a few cycles and compared with a small allowance.
TEST_F(MciMediaPlayerTest, ManyCyclesLeaveNoWindowThreadHandleOrTimerBehind)
{
    constexpr int kCycles = 60;
    const std::string tone = WriteToneWave(folder.Path() / "cycle.wav", 2.0);
    const auto cycle = [&] {
        player->Open(tone);
        player->Play();
        RunMessageLoopFor(10ms);
        player->Stop();
        player->Close();
    };
    for (int i = 0; i < 5; ++i)
        cycle();
    RunMessageLoopFor(500ms);
    const size_t windows = MessageWindows();
    const size_t threads = Threads();
    const size_t handles = Handles();
    const size_t timers = TimersTickingWhileIdle();
    for (int i = 0; i < kCycles; ++i)
        cycle();
    const size_t oneOffs = kCycles / 20;
    EXPECT_TRUE(RunMessageLoopUntil([&] { return Threads() <= threads + oneOffs; }, 10s))
        << Threads() << " threads, " << threads << " before";
    EXPECT_LE(Handles(), handles + oneOffs) << handles << " before";
    EXPECT_EQ(MessageWindows(), windows);
    EXPECT_LE(TimersTickingWhileIdle(), timers);
    EXPECT_EQ(notifications, 5 + kCycles);

    player.reset();
    EXPECT_EQ(MessageWindows(), windows - 1) << "the player's window stays";
}

} // namespace
