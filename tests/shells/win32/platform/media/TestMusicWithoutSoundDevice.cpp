// A show on a machine with no sound device at all: under Wine, ALSA is given a configuration
// without a single device (CMakeLists.txt). Neither player may hang or complain; the music ends
// quietly and the show goes on.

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
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;

namespace {

// The mode the decoder library answers while a track plays.
constexpr int32_t kPlaying = 3;

class MusicWithoutSoundDeviceTest : public testing::Test {
protected:
    MusicWithoutSoundDeviceTest() { std::filesystem::copy_file(TestDataFile("music/tone-2s.mp3"), mp3); }
    ~MusicWithoutSoundDeviceTest() override { UseMediaPlayerForMp3 = false; }

    TempFolder folder;
    const std::filesystem::path mp3 = folder.Path() / "tone.mp3";
    const std::string wav = WriteToneWave(folder.Path() / "chime.wav", 1.0);
    platform::Win32TimerService timers;
    platform::MciMediaPlayerService mediaPlayers;
};

// Each file fails on Open, or plays and ends without a notification: there is nothing to hear.
TEST_F(MusicWithoutSoundDeviceTest, TheMediaPlayerFailsQuietly)
{
    const auto player = mediaPlayers.CreateMediaPlayer();
    int notifications = 0;
    player->OnNotify = [&] { ++notifications; };
    for (const std::string& file : {wav, mp3.string()}) {
        SCOPED_TRACE(file);
        try {
            player->Open(file);
        } catch (const std::runtime_error&) {
            continue;
        }
        player->Play();
        EXPECT_TRUE(RunMessageLoopUntil([&] { return !player->IsPlaying(); }, 10s)) << "plays for ever";
        EXPECT_FALSE(player->PlayedSound());
        player->Close();
    }
    RunMessageLoopFor(300ms);
    EXPECT_EQ(notifications, 0);
}

// The whole list, on both players and on MCI alone: starting returns, the music ends at the
// first track, and closing the show stops nothing that plays.
TEST_F(MusicWithoutSoundDeviceTest, ThePlaylistEndsQuietlyAndTheShowCloses)
{
    for (const bool mediaPlayerForMp3 : {false, true}) {
        SCOPED_TRACE(mediaPlayerForMp3 ? "MCI for MP3" : "decoder library for MP3");
        UseMediaPlayerForMp3 = mediaPlayerForMp3;
        Settings = TSaverSetting{};
        Settings.PlayMusic = true;
        Settings.Music = {mp3.string(), wav};
        Settings.LoopMusic = true;
        TMusicPlaylist music(timers, mediaPlayers, MPEGDLL_FOLDER);
        music.StartMusic();
        RunMessageLoopFor(3s);
        EXPECT_EQ(music.MusicSet.Current, 0) << "went on past a track that could not sound";
        EXPECT_FALSE(music.MediaPlayer != nullptr && music.MediaPlayer->IsPlaying());
        EXPECT_FALSE(music.Mp3Player != nullptr && music.Mp3Player->GetPlayerMode() == kPlaying);
        music.ClearMusicList();
        music.StopMusic();
        RunMessageLoopFor(300ms);
        EXPECT_EQ(music.MusicSet.CurrentFile, "");
    }
}

} // namespace
