// The playlist on the real players under Wine, headless: MP3 files through the decoder library,
// the rest through the Media Control Interface, both sounding on ALSA's null device by the
// configuration that the test run gives (CMakeLists.txt).

#include "music/MusicPlaylist.h"

#include "settings/Settings.h"
#include "shells/win32/platform/Win32Timer.h"
#include "shells/win32/platform/media/MciMediaPlayer.h"
#include "tests/TempFolder.h"
#include "tests/TestData.h"
#include "tests/shells/win32/platform/MessageLoop.h"
#include "tests/shells/win32/platform/media/WaveFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The mode the decoder library answers while a track plays.
constexpr int32_t kPlaying = 3;

class MusicPlaylistOnMciTest : public testing::Test {
protected:
    MusicPlaylistOnMciTest()
    {
        std::filesystem::copy_file(TestDataFile("music/tone-2s.mp3"), mp3);
        Settings = TSaverSetting{};
        Settings.PlayMusic = true;
        Settings.Music = {mp3.string(), wav};
    }
    ~MusicPlaylistOnMciTest() override { UseMediaPlayerForMp3 = false; }

    // Follows the tracks as they change until the music ends; the tracks in the order they came.
    // Notes when the second track came, counted from the call.
    std::vector<std::string> PlayedUntilTheEnd()
    {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> played = {music.MusicSet.CurrentFile};
        const bool ended = RunMessageLoopUntil([&] {
            if (music.MusicSet.CurrentFile != played.back()) {
                played.push_back(music.MusicSet.CurrentFile);
                if (played.size() == 2)
                    secondTrackAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start);
            }
            return music.MusicSet.Current == -1;
        });
        EXPECT_TRUE(ended) << "the music did not end";
        return played;
    }

    TempFolder folder;
    const std::filesystem::path mp3 = folder.Path() / "tone.mp3";
    const std::string wav = WriteToneWave(folder.Path() / "chime.wav", 1.0);
    platform::Win32TimerService timers;
    platform::MciMediaPlayerService mediaPlayers;
    TMusicPlaylist music{timers, mediaPlayers, MPEGDLL_FOLDER};
    std::chrono::milliseconds secondTrackAfter{};
};

// The MP3 through the decoder library, then the WAV through MCI. The decoder library plays in
// real time on the null device, which takes samples at once: the WAV comes no sooner than the
// MP3's 2 s (a little less is allowed for rounding).
TEST_F(MusicPlaylistOnMciTest, PlaysAnMp3AndAWavOnTheirPlayersToTheEnd)
{
    music.StartMusic();
    ASSERT_NE(music.Mp3Player, nullptr);
    EXPECT_EQ(music.Mp3Player->GetPlayerMode(), kPlaying) << "the decoder library found no sound device";

    EXPECT_EQ(PlayedUntilTheEnd(), (std::vector<std::string>{mp3.string(), wav, ""}));
    EXPECT_GE(secondTrackAfter, 1900ms) << "the MP3 did not play in real time";
    ASSERT_NE(music.MediaPlayer, nullptr);
    EXPECT_FALSE(music.MediaPlayer->IsPlaying());
    EXPECT_TRUE(music.MediaPlayer->PlayedSound());
    EXPECT_NE(music.Mp3Player->GetPlayerMode(), kPlaying);
    EXPECT_EQ(music.MusicSet.Files->size(), 2u) << "ended as a silent list";
}

// The demo show's own music, as its settings list it: the MP3 through the decoder library, the
// OGG through the DirectShow device.
TEST_F(MusicPlaylistOnMciTest, PlaysTheDemoShowsMusic)
{
    const std::string chime = (std::filesystem::path(DEMO_FOLDER) / "music" / "chime.mp3").string();
    const std::string evening = (std::filesystem::path(DEMO_FOLDER) / "music" / "evening.ogg").string();
    Settings.Music = {chime, evening};
    music.StartMusic();
    ASSERT_NE(music.Mp3Player, nullptr);
    EXPECT_EQ(music.Mp3Player->GetPlayerMode(), kPlaying) << "the decoder library found no sound device";

    EXPECT_EQ(PlayedUntilTheEnd(), (std::vector<std::string>{chime, evening, ""}));
    ASSERT_NE(music.MediaPlayer, nullptr);
    EXPECT_TRUE(music.MediaPlayer->PlayedSound());
    EXPECT_EQ(music.MusicSet.Files->size(), 2u) << "ended as a silent list";
}

// With the media player chosen for MP3 files, MCI plays both.
TEST_F(MusicPlaylistOnMciTest, PlaysBothOnMciWhenItIsChosenForMp3)
{
    UseMediaPlayerForMp3 = true;
    music.StartMusic();
    ASSERT_NE(music.MediaPlayer, nullptr);
    EXPECT_TRUE(music.MediaPlayer->IsPlaying());

    EXPECT_EQ(PlayedUntilTheEnd(), (std::vector<std::string>{mp3.string(), wav, ""}));
    EXPECT_EQ(music.Mp3Player, nullptr);
    EXPECT_EQ(music.MusicSet.Files->size(), 2u) << "ended as a silent list";
}

// A list whose every track holds no sound ends after one pass instead of going round for ever.
TEST_F(MusicPlaylistOnMciTest, ALoopOfSilentTracksEnds)
{
    Settings.Music = {WriteToneWave(folder.Path() / "a.wav", 0), WriteToneWave(folder.Path() / "b.wav", 0)};
    Settings.LoopMusic = true;
    music.StartMusic();
    EXPECT_TRUE(RunMessageLoopUntil([&] { return music.MusicSet.Current == -1; })) << "the music did not end";
    EXPECT_TRUE(music.MusicSet.Files->empty());
    EXPECT_FALSE(music.MediaPlayer->IsPlaying());
}

// On closing, the list is emptied before the players stop: the notification of the stopped track
// comes later and starts nothing, on either player. How long stopping took is recorded: a key
// that ends the show waits for it.
TEST_F(MusicPlaylistOnMciTest, ClosingDuringATrackStopsItAndStartsNothingMore)
{
    for (const bool wavFirst : {true, false}) {
        SCOPED_TRACE(wavFirst ? "closing during the WAV" : "closing during the MP3");
        Settings.Music = wavFirst ? TStringList{wav, mp3.string()} : TStringList{mp3.string(), wav};
        music.StartMusic();
        RunMessageLoopFor(200ms);
        const auto closing = std::chrono::steady_clock::now();
        music.ClearMusicList();
        music.StopMusic();
        RecordProperty(wavFirst ? "wav_stop_ms" : "mp3_stop_ms",
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - closing)
                                            .count()));
        RunMessageLoopFor(500ms);
        EXPECT_FALSE(music.MediaPlayer != nullptr && music.MediaPlayer->IsPlaying());
        EXPECT_FALSE(music.Mp3Player != nullptr && music.Mp3Player->GetPlayerMode() == kPlaying);
        EXPECT_EQ(music.MusicSet.CurrentFile, "") << "a track started after closing";
    }
}

} // namespace
