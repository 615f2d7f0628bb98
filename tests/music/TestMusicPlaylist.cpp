#include "music/MusicPlaylist.h"

#include "platform/DynamicLibrary.h"
#include "platform/FakeClock.h"
#include "platform/FakeMediaPlayer.h"
#include "platform/FakeTimers.h"
#include "platform/gfx/Random.h"
#include "settings/Settings.h"
#include "tests/TempFolder.h"
#include "tests/music/FakeMpegDll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The playlist on recording fakes of both players: the media device records its calls, and the
// MPEG player drives the fake decoder library, whose state is shared by every test.
class MusicPlaylistTest : public ::testing::Test {
protected:
    MusicPlaylistTest()
    {
        *decoder = FakeMpegDll{};
        Settings = TSaverSetting{};
        Settings.PlayMusic = true;
        UseMediaPlayerForMp3 = false;
    }
    ~MusicPlaylistTest() override { UseMediaPlayerForMp3 = false; }

    // A file of the show's music; the fakes never read it.
    std::string Track(const std::string& name) const { return folder.Write(name, "sound"); }

    // The files the media device opened, by name, in order.
    [[nodiscard]] Names OpenedOnMediaPlayer() const
    {
        Names opened;
        for (const std::string& call : media.Calls) {
            if (call.starts_with("open "))
                opened.push_back(call.substr(folder.Prefix().size() + 5));
        }
        return opened;
    }
    // The files the decoder library opened, by name, in order.
    [[nodiscard]] Names OpenedOnDecoder() const
    {
        Names opened;
        for (const std::string& call : decoder->calls) {
            if (call.starts_with("Open "))
                opened.push_back(call.substr(folder.Prefix().size() + 5, call.rfind(' ') - folder.Prefix().size() - 5));
        }
        return opened;
    }

    // Ends the track that plays, on either player; false when none plays. The MPEG player hears of
    // the end at its next position check.
    bool EndPlayingTrack()
    {
        if (media.EndTrack())
            return true;
        if (!music.MusicSet.CurrentFile.ends_with(".mp3") || decoder->ended == nullptr)
            return false;
        *decoder->ended = 1;
        timers.Advance(1000);
        return true;
    }

    // Ends the playing media track up to `tracks` times, as long as one plays.
    void EndTracks(int tracks)
    {
        for (int i = 0; i < tracks && media.EndTrack(); ++i) {
        }
    }

    platform::DynamicLibrary decoderLibrary = platform::DynamicLibrary::Load(FAKE_MPEGDLL_FOLDER "/mpegdll" LIBRARY_SUFFIX);
    FakeMpegDll* decoder = reinterpret_cast<FakeMpegDllStateFunction>(decoderLibrary.Symbol("FakeMpegDllState"))();
    TempFolder folder;
    platform::FakeClock clock;
    platform::FakeTimerService timers{clock};
    platform::FakeMediaPlayerService media;
    TMusicPlaylist music{timers, media, FAKE_MPEGDLL_FOLDER};
};

TEST_F(MusicPlaylistTest, ListOrderPlaysOnceOrForEver)
{
    struct Case {
        bool loop;
        Names played;
    };
    for (const Case& c : {Case{false, {"a.wav", "b.ogg", "c.flac"}},
                          Case{true, {"a.wav", "b.ogg", "c.flac", "a.wav", "b.ogg", "c.flac", "a.wav"}}}) {
        SCOPED_TRACE(c.loop ? "loop" : "once");
        media.Calls.clear();
        Settings.Music = {Track("a.wav"), Track("b.ogg"), Track("c.flac")};
        Settings.LoopMusic = c.loop;
        music.StartMusic();
        EndTracks(6);
        EXPECT_EQ(OpenedOnMediaPlayer(), c.played);
        EXPECT_EQ(media.EndTrack(), c.loop) << "the music goes on only with a loop";
    }
}

// Random picks follow the process-wide generator: the same seed gives the same picks.
TEST_F(MusicPlaylistTest, RandomPicksArePassLongOrEndless)
{
    const Names tracks = {Track("a.wav"), Track("b.wav"), Track("c.wav")};
    const Names names = {"a.wav", "b.wav", "c.wav"};
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "once");
        const int picks = loop ? 12 : 3;
        gfx::RandomSeed(20);
        Names expected;
        for (int i = 0; i < picks; ++i)
            expected.push_back(names[static_cast<size_t>(gfx::Random(3))]);

        media.Calls.clear();
        music.SetMusicList(tracks, true, loop);
        gfx::RandomSeed(20);
        music.PlayNextMusic();
        EndTracks(picks - 1);
        EXPECT_EQ(OpenedOnMediaPlayer(), expected);
        EXPECT_TRUE(media.EndTrack());
        EXPECT_EQ(media.EndTrack(), loop) << "without a loop a pass is as many picks as tracks";
    }
}

TEST_F(MusicPlaylistTest, NoMusicWithoutAListOrWithoutPlayMusic)
{
    music.StartMusic();
    Settings.Music = {Track("a.wav")};
    Settings.PlayMusic = false;
    music.StartMusic();
    EXPECT_EQ(media.PlayersMade, 0);
    EXPECT_EQ(music.MediaPlayer, nullptr);
    EXPECT_EQ(music.Mp3Player, nullptr);
}

// A track that does not start ends the music: nothing will report its end. Later tracks are
// never tried, even with a loop.
TEST_F(MusicPlaylistTest, TrackThatCannotStartEndsTheMusic)
{
    struct Case {
        const char* what;
        std::string second;
        bool loop;
    };
    const std::string unopenable = Track("broken.wav");
    media.UnopenableFiles = {unopenable};
    for (const Case& c : {Case{"missing", folder.Prefix() + "gone.wav", false},
                          Case{"missing, loop", folder.Prefix() + "gone.wav", true},
                          Case{"a folder", folder.Prefix(), true},
                          Case{"a folder without its separator", folder.Path().string(), true},
                          Case{"unopenable", unopenable, true}}) {
        SCOPED_TRACE(c.what);
        media.Calls.clear();
        Settings.Music = {Track("a.wav"), c.second, Track("c.wav")};
        Settings.LoopMusic = c.loop;
        music.StartMusic();
        EXPECT_TRUE(media.EndTrack());
        EXPECT_FALSE(media.EndTrack());
        EXPECT_EQ(OpenedOnMediaPlayer().front(), "a.wav");
        EXPECT_EQ(std::ranges::count(media.Calls, "open " + folder.Prefix() + "c.wav"), 0);
    }
}

// MP3 files go to the MPEG player, whatever the case of their extension, unless the show wants
// them on the media player; every other file goes to the media player.
TEST_F(MusicPlaylistTest, FilesGoToThePlayerTheirExtensionCallsFor)
{
    Settings.Music = {Track("song.Mp3"), Track("chime.wav")};
    music.StartMusic();
    EXPECT_EQ(OpenedOnDecoder(), Names{"song.Mp3"});
    EXPECT_TRUE(media.Calls.empty());
    *decoder->ended = 1;  // the decoder has played the track out
    timers.Advance(1000); // and the position timer sees it
    EXPECT_EQ(OpenedOnMediaPlayer(), Names{"chime.wav"});

    UseMediaPlayerForMp3 = true;
    media.Calls.clear();
    decoder->calls.clear();
    music.StartMusic();
    EXPECT_EQ(OpenedOnMediaPlayer(), Names{"song.Mp3"});
    EXPECT_TRUE(media.EndTrack());
    EXPECT_EQ(OpenedOnMediaPlayer(), (Names{"song.Mp3", "chime.wav"}));
    EXPECT_TRUE(OpenedOnDecoder().empty());
}

// Without its decoder library an MP3 is silent and ends the music; the player stays.
TEST_F(MusicPlaylistTest, MissingDecoderLibraryEndsTheMusicAtTheFirstMp3)
{
    TMusicPlaylist withoutDecoder(timers, media, folder.Prefix() + "nowhere");
    Settings.Music = {Track("song.mp3"), Track("chime.wav")};
    withoutDecoder.StartMusic();
    timers.Advance(5000);
    EXPECT_NE(withoutDecoder.Mp3Player, nullptr);
    EXPECT_TRUE(media.Calls.empty());
}

// On closing the list is emptied first, so the notification that stopping a track causes starts
// nothing.
TEST_F(MusicPlaylistTest, ClosingStopsBothPlayersAndStartsNothing)
{
    Settings.Music = {Track("a.wav"), Track("b.mp3"), Track("c.wav")};
    Settings.LoopMusic = true;
    music.StartMusic();
    music.ClearMusicList();
    music.StopMusic();
    EXPECT_EQ(media.Calls, (Names{"close", "open " + Settings.Music[0], "play " + Settings.Music[0],
                                  "stop " + Settings.Music[0], "close " + Settings.Music[0]}));

    music.StartMusic();
    EXPECT_TRUE(media.EndTrack()); // on to the MP3
    decoder->mode = 3;             // which plays
    decoder->calls.clear();
    music.ClearMusicList();
    music.StopMusic();
    EXPECT_EQ(decoder->calls, (Names{"GetPlayerMode", "Stop", "Close"}));
    timers.Advance(3000);
    EXPECT_FALSE(media.EndTrack());
    EXPECT_TRUE(music.MusicSet.CurrentFile.empty());
}

// One track with a loop plays again and again, the device closed and opened each time.
TEST_F(MusicPlaylistTest, OneTrackLoopReopensTheDevice)
{
    const std::string track = Track("only.wav");
    Settings.Music = {track};
    Settings.LoopMusic = true;
    music.StartMusic();
    EndTracks(2);
    const Names once = {"close", "open " + track, "play " + track};
    const Names again = {"close " + track, "open " + track, "play " + track};
    Names expected = once;
    for (int i = 0; i < 2; ++i)
        expected.insert(expected.end(), again.begin(), again.end());
    EXPECT_EQ(media.Calls, expected);
    EXPECT_EQ(media.PlayersMade, 1);
}

// Tracks that hold no sound end as soon as they start. Once every track of the list has done so
// since one last played some, going round again would only spin: the music ends, with a loop too.
// A track that holds sound keeps the loop going.
TEST_F(MusicPlaylistTest, APassInWhichNoTrackHeldSoundEndsTheMusic)
{
    struct Case {
        const char* what;
        Names tracks;
        bool random;
        int endsBeforeSilence; // 0: some number, -1: never
    };
    const std::string empty = Track("empty.wav");
    media.SilentFiles = {empty, Track("empty.ogg")};
    decoder->length = 0; // the MP3 holds not one frame
    for (const Case& c : {Case{"an empty WAV", {"empty.wav"}, false, 1},
                          Case{"an empty WAV and an MP3 without frames", {"empty.wav", "empty.mp3"}, false, 2},
                          Case{"random picks of two empty files", {"empty.wav", "empty.ogg"}, true, 0},
                          Case{"an empty WAV beside one with sound", {"empty.wav", "song.wav"}, false, -1}}) {
        SCOPED_TRACE(c.what);
        Settings.Music.clear();
        for (const std::string& name : c.tracks)
            Settings.Music.push_back(Track(name));
        Settings.LoopMusic = true;
        Settings.RandomMusic = c.random;
        music.StartMusic();
        int ends = 0;
        while (ends < 50 && EndPlayingTrack())
            ++ends;
        if (c.endsBeforeSilence == -1) {
            EXPECT_EQ(ends, 50) << "the music went quiet";
        } else {
            EXPECT_LT(ends, 50) << "the music spins on";
            EXPECT_TRUE(music.MusicSet.CurrentFile.empty());
            if (c.endsBeforeSilence > 0) {
                EXPECT_EQ(ends, c.endsBeforeSilence);
            }
        }
        music.ClearMusicList();
        music.StopMusic();
    }
}

} // namespace
