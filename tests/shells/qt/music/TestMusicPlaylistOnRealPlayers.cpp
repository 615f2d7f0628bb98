// The playlist on the real players, headless: the MP3 through the decoder library and a WAV
// through Qt Multimedia, both sounding on ALSA's null device (or, for Qt Multimedia, on its fake
// sink when no device will do).

#include "music/MusicPlaylist.h"

#include "settings/Settings.h"
#include "shells/qt/platform/QtTimer.h"
#include "shells/qt/platform/media/QtMediaPlayer.h"
#include "tests/NullSound.h"
#include "tests/SoundFiles.h"
#include "tests/TempFolder.h"
#include "tests/TestData.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

int argc = 1;
char programName[] = "music_playlist_on_real_players_test";
char* argv[] = {programName, nullptr};

// Plays an MP3 of 2 s and a WAV of 1 s, in list order, once, and follows the tracks as they
// change. The MP3 plays in real time, so the WAV comes no sooner than 2 s after the start (a
// little less is allowed for rounding); one that played out at once would be seen ended by the
// player's position timer a second after the start. The waits are generous for a slow machine.
TEST(MusicPlaylistOnRealPlayersTest, PlaysATwoTrackListToItsEnd)
{
    TempFolder folder;
    if (!RunningWithNullSound())
        return RunTestWithNullSound(folder.Path() / "home");
    QCoreApplication application(argc, argv);
    platform::QtTimerService timers;
    platform::QtMediaPlayerService mediaPlayers;
    TMusicPlaylist music(timers, mediaPlayers, MPEGDLL_FOLDER);

    const std::filesystem::path mp3 = folder.Path() / "tone.mp3";
    std::filesystem::copy_file(TestDataFile("music/tone-2s.mp3"), mp3);
    const std::string wav = MakeToneFile(folder.Path(), "chime.wav", 1.0);
    Settings = TSaverSetting{};
    Settings.PlayMusic = true;
    Settings.Music = {mp3.string(), wav};
    UseMediaPlayerForMp3 = false;

    const auto start = std::chrono::steady_clock::now();
    music.StartMusic();
    ASSERT_NE(music.Mp3Player, nullptr);
    if (music.Mp3Player->GetPlayerMode() != 3)
        GTEST_SKIP() << "the decoder library found no sound device: are libout123's driver modules installed?";

    // Each track as it becomes the current one, and when.
    std::vector<std::string> played = {music.MusicSet.CurrentFile};
    int wavStartedMs = 0;
    bool wavPlayedOnTheMediaPlayer = false;
    const bool ended = QTest::qWaitFor(
        [&] {
            if (music.MusicSet.CurrentFile != played.back()) {
                played.push_back(music.MusicSet.CurrentFile);
                if (played.back() == wav) {
                    wavStartedMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::steady_clock::now() - start)
                                                        .count());
                    wavPlayedOnTheMediaPlayer = music.MediaPlayer != nullptr && music.MediaPlayer->IsPlaying();
                }
            }
            return music.MusicSet.Current == -1;
        },
        20000);
    ASSERT_TRUE(ended) << "the music did not end";
    EXPECT_EQ(played, (std::vector<std::string>{mp3.string(), wav, ""}));
    EXPECT_TRUE(wavPlayedOnTheMediaPlayer);
    EXPECT_GE(wavStartedMs, 1900) << "the MP3 did not play in real time";
    EXPECT_NE(music.Mp3Player->GetPlayerMode(), 3);
    EXPECT_FALSE(music.MediaPlayer->IsPlaying());
    RecordProperty("second_track_after_ms", wavStartedMs);
    std::cout << "the WAV started " << wavStartedMs << " ms after the MP3\n";
}

} // namespace
