// The music against a real sound server: a private PulseAudio whose null sink is recorded, and
// which a test may stall as a sound device that stops answering.

#include "music/MPEGPlay.h"
#include "music/MusicPlaylist.h"

#include "platform/FakeClock.h"
#include "platform/FakeTimers.h"
#include "settings/Settings.h"
#include "shells/qt/platform/QtTimer.h"
#include "shells/qt/platform/media/QtMediaPlayer.h"
#include "tests/CStrings.h"
#include "tests/PulseServer.h"
#include "tests/SoundFiles.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

int argc = 1;
char programName[] = "music_on_pulse_audio_test";
char* argv[] = {programName, nullptr};

int MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The index of the first and one past the last sample frame louder than silence; both 0 when
// there is none.
std::pair<size_t, size_t> SoundingFrames(const std::vector<int16_t>& samples)
{
    constexpr int kLoud = 1000;
    const auto loud = [](int16_t sample) { return std::abs(static_cast<int>(sample)) > kLoud; };
    const auto first = std::ranges::find_if(samples, loud);
    if (first == samples.end())
        return {0, 0};
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    const auto channels = static_cast<size_t>(PulseServer::kChannels);
    return {static_cast<size_t>(first - samples.begin()) / channels,
            static_cast<size_t>(samples.rend() - last) / channels + 1};
}

// Set in the copy of the test program that plays on the server the test stalls; its value is the
// file that the copy reports into. The copy finds the server through PULSE_SERVER.
constexpr const char* kStallReportVariable = "IMAGESAVER_TEST_STALL_REPORT";

class MusicOnPulseAudioTest : public testing::Test {
protected:
    void SetUp() override
    {
        tone_ = MakeToneFile(folder_.Path(), "tone.mp3", 3.0);
        if (std::getenv(kStallReportVariable) != nullptr)
            return;
        server_.emplace(folder_.Path() / "pulse");
        if (!server_->Running())
            GTEST_SKIP() << "no PulseAudio server came up: is pulseaudio installed?";
        // The sound libraries read it when they first connect.
        ::setenv("PULSE_SERVER", server_->Address().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("PULSE_SERVER"); }

    // An MPEG player as the playlist sets one up, on the decoder library of the build.
    std::unique_ptr<TMPEGPlayer> MakeMpegPlayer()
    {
        auto player = std::make_unique<TMPEGPlayer>(timers_);
        player->PathToDLL = MPEGDLL_FOLDER;
        player->SetOutputDevice(TOutputDevice::wavemapper);
        player->Init();
        return player;
    }

    TempFolder folder_;
    std::optional<PulseServer> server_;
    platform::FakeClock clock_;
    platform::FakeTimerService timers_{clock_};
    std::string tone_;
};

// Stopping drops what the server still holds for the track: the recording falls silent within
// 50 ms of the stop. The stop's place in the recording is how far the recording had got when the
// stop was asked for; the recorder lags the sink a little, which only makes the check stricter.
TEST_F(MusicOnPulseAudioTest, StopSilencesTheTrackAtOnce)
{
    auto player = MakeMpegPlayer();
    player->SetStreamName(tone_);
    player->Open();
    server_->StartRecording();
    player->Play();
    std::this_thread::sleep_for(800ms);
    const size_t stoppedAt = server_->RecordedFrames();
    player->Stop();
    player->Close();
    std::this_thread::sleep_for(500ms);
    const auto [first, end] = SoundingFrames(server_->StopRecording());
    ASSERT_LT(first, stoppedAt) << "nothing was heard before the stop";
    const int afterStopMs = (static_cast<int>(end) - static_cast<int>(stoppedAt)) * 1000 / PulseServer::kRate;
    RecordProperty("sound_after_stop_ms", afterStopMs);
    std::cout << "the sound went on for " << afterStopMs << " ms after the stop\n";
    EXPECT_LE(afterStopMs, 50) << "the track played on after its stop";
}

// The player that the copy of the test program plays on the server the test stalls: "mpeg" or
// "qt".
constexpr const char* kStallPlayerVariable = "IMAGESAVER_TEST_STALL_PLAYER";

// In the copy: plays a track on the player named, stalls the server (whose process id is in
// IMAGESAVER_TEST_STALL_SERVER) while it plays, then stops and closes the track as the playlist
// does when the saver closes, and reports into `report` how long that took. Returning ends the
// process, with a track still stuck in the server.
void PlayAndStallInTheCopy(const std::string& report, const std::string& tone)
{
    const auto stall = [] {
        ::kill(std::stoi(std::getenv("IMAGESAVER_TEST_STALL_SERVER")), SIGSTOP);
        // Long enough for the player to fill what the server took and block in a write.
        std::this_thread::sleep_for(500ms);
    };
    if (std::string(std::getenv(kStallPlayerVariable)) == "mpeg") {
        platform::FakeClock clock;
        platform::FakeTimerService timers(clock);
        TMPEGPlayer player(timers);
        player.PathToDLL = MPEGDLL_FOLDER;
        player.Init();
        player.SetStreamName(tone);
        player.Open();
        player.Play();
        std::this_thread::sleep_for(300ms);
        stall();
        const auto stopping = std::chrono::steady_clock::now();
        if (player.GetPlayerMode() == 3) {
            player.Stop();
            player.Close();
        }
        std::ofstream(report) << MillisecondsSince(stopping);
        return;
    }
    QCoreApplication application(argc, argv);
    platform::QtMediaPlayerService service;
    std::unique_ptr<platform::MediaPlayer> player = service.CreateMediaPlayer();
    player->Open(tone);
    player->Play();
    QTest::qWait(300);
    stall();
    const auto stopping = std::chrono::steady_clock::now();
    player->Stop();
    player->Close();
    player.reset();
    std::ofstream(report) << MillisecondsSince(stopping);
}

// A server that stops answering while a track plays holds neither the stop nor the closing of
// the track, nor the end of the process, on either player: a thread stuck in the server is left
// to the process's exit. The player runs in a fresh copy of the test program (a sound library
// that has seen a fork does not connect again), which the test kills should it hang.
TEST_F(MusicOnPulseAudioTest, AStalledServerHoldsNeitherTheStopNorTheExit)
{
    if (const char* report = std::getenv(kStallReportVariable); report != nullptr) {
        PlayAndStallInTheCopy(report, std::string(std::getenv(kStallPlayerVariable)) == "mpeg"
                                          ? tone_
                                          : MakeToneFile(folder_.Path(), "tone.wav", 3.0));
        std::exit(0);
    }
    for (const std::string playerName : {"mpeg", "qt"}) {
        SCOPED_TRACE(playerName);
        const std::string report = (folder_.Path() / ("stop-ms-" + playerName)).string();
        std::vector<std::string> arguments = {
            "/proc/self/exe", "--gtest_filter=MusicOnPulseAudioTest.AStalledServerHoldsNeitherTheStopNorTheExit"};
        // This program's environment (a sanitizer's options among it) with the copy's variables.
        std::vector<std::string> environment = {std::string(kStallReportVariable) + "=" + report,
                                                std::string(kStallPlayerVariable) + "=" + playerName,
                                                "IMAGESAVER_TEST_STALL_SERVER=" + std::to_string(server_->Id()),
                                                "QT_QPA_PLATFORM=offscreen"};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (!entry.starts_with("IMAGESAVER_TEST_STALL_") && !entry.starts_with("QT_QPA_PLATFORM="))
                environment.push_back(entry);
        }
        std::vector<char*> argv = CStringPointers(arguments);
        std::vector<char*> envp = CStringPointers(environment);
        pid_t child = -1;
        ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
        // The exit is timed from the copy's report, written once the track is closed.
        const auto start = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> reported;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0 && MillisecondsSince(start) < 30000) {
            if (!reported && std::filesystem::exists(report))
                reported = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(5ms);
        }
        const int exitedAfterMs = reported ? MillisecondsSince(*reported) : -1;
        server_->Resume();
        if (waitpid(child, &status, WNOHANG) == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the player hangs on the stalled server";
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status)) << "the copy died of signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the copy failed";
        int stopMs = -1;
        std::ifstream(report) >> stopMs;
        EXPECT_GE(stopMs, 0) << "no report";
        RecordProperty(playerName + "_stop_ms", stopMs);
        RecordProperty(playerName + "_exit_ms", exitedAfterMs);
        std::cout << playerName << ": stopped and closed in " << stopMs << " ms; the copy ended " << exitedAfterMs
                  << " ms later\n";
        // Goals: 250 ms for the stop, 2 s for the exit. The checks leave a slow machine room, and
        // a sanitized build, whose leak check at the exit takes seconds, more.
        EXPECT_LT(stopMs, 1000);
        EXPECT_LT(exitedAfterMs, 15000);
    }
}

// A WAV file of a header alone, which says it holds no samples: 16-bit stereo at 44.1 kHz.
std::string EmptyWav()
{
    const auto le = [](uint32_t value, int bytes) {
        std::string text;
        for (int i = 0; i < bytes; ++i)
            text += static_cast<char>((value >> (8 * i)) & 0xFF);
        return text;
    };
    return "RIFF" + le(36, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) + le(44100, 4) + le(44100 * 4, 4) +
           le(4, 2) + le(16, 2) + "data" + le(0, 4);
}

// Such a file plays and ends at once on the server. Looped on its own, it plays once and the music
// ends there, rather than restarting it as fast as its ends come.
TEST_F(MusicOnPulseAudioTest, ALoopOfAnEmptyWavEndsQuietly)
{
    QCoreApplication application(argc, argv);
    platform::QtTimerService timers;
    platform::QtMediaPlayerService mediaPlayers;
    TMusicPlaylist music(timers, mediaPlayers, MPEGDLL_FOLDER);
    Settings = TSaverSetting{};
    Settings.PlayMusic = true;
    Settings.LoopMusic = true;
    Settings.Music = {folder_.Write("empty.wav", EmptyWav())};
    music.StartMusic();
    ASSERT_NE(music.MediaPlayer, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return music.MusicSet.Current == -1; }, 10000)) << "the empty track loops on";
    QTest::qWait(300);
    EXPECT_EQ(music.MusicSet.Current, -1);
    EXPECT_FALSE(music.MediaPlayer->IsPlaying());
}

} // namespace
