#include "music/MusicPlaylist.h"

#include "platform/FileSystem.h"
#include "platform/NameRules.h"
#include "platform/gfx/Random.h"
#include "settings/Settings.h"

namespace {

// The mode the decoder library answers while a track plays.
constexpr int32_t kPlayerModePlaying = 3;
// One position check a second: the end of a track is noticed within about a second.
constexpr int32_t kPositionCheckInterval = 1000;

// Whether the player's open track holds any sound: the decoder gives a length of 0 for a track
// without a single frame.
bool HeldSound(TMPEGPlayer& player)
{
    try {
        return player.GetLength() > 0;
    } catch (const TMPEGError&) {
        return false;
    }
}

} // namespace

TMusicPlaylist::TMusicPlaylist(platform::TimerService& timers, platform::MediaPlayerService& mediaPlayers,
                               std::string decoderFolder)
    : timers_(timers), mediaPlayers_(mediaPlayers), decoderFolder_(std::move(decoderFolder))
{
}

TMusicPlaylist::~TMusicPlaylist()
{
    // Neither player is stopped: the process is ending, and the MPEG player gives up only its
    // timer, while the decoder library stays loaded until the process ends.
    Mp3Player.reset();
    MediaPlayer.reset();
}

void TMusicPlaylist::StartMusic()
{
    if (!Settings.PlayMusic || Settings.Music.empty())
        return;
    StopMusic();
    SetMusicList(Settings.Music, Settings.RandomMusic, Settings.LoopMusic);
    PlayNextMusic();
}

void TMusicPlaylist::SetMusicList(const TStringList& List, bool RandomPick, bool Loop)
{
    MusicSet.Files = List;
    MusicSet.RandomPick = RandomPick;
    MusicSet.Loop = Loop;
    gfx::RandomizeFromClock();
    MusicSet.CurrentFile.clear();
    MusicSet.Current = -1;
    MusicSet.PlayCount = -1;
    MusicSet.SilentTracks.clear();
}

void TMusicPlaylist::ClearMusicList()
{
    if (MusicSet.Files)
        MusicSet.Files->clear();
    MusicSet.CurrentFile.clear();
    MusicSet.Current = -1;
    MusicSet.PlayCount = -1;
    MusicSet.SilentTracks.clear();
}

void TMusicPlaylist::NextMusicFile()
{
    MusicSet.CurrentFile.clear();
    if (!MusicSet.Files || MusicSet.Files->empty())
        return;
    const auto count = static_cast<int32_t>(MusicSet.Files->size());
    if (MusicSet.RandomPick) {
        // Without a loop a pass makes as many picks as there are tracks; a pick may repeat one.
        ++MusicSet.PlayCount;
        MusicSet.Current = MusicSet.Loop || MusicSet.PlayCount < count ? gfx::Random(count) : -1;
    } else if (MusicSet.Current == -1) {
        MusicSet.Current = 0;
    } else if (++MusicSet.Current >= count) {
        MusicSet.Current = MusicSet.Loop ? 0 : -1;
    }
    if (MusicSet.Current != -1)
        MusicSet.CurrentFile = (*MusicSet.Files)[static_cast<size_t>(MusicSet.Current)];
    else
        MusicSet.PlayCount = -1;
}

void TMusicPlaylist::PlayNextMusic()
{
    NextMusicFile();
    // No end-of-track event comes for a track that never started, so the music ends here.
    if (!platform::FileExists(MusicSet.CurrentFile))
        return;
    const std::string path = platform::ToNativePath(MusicSet.CurrentFile);
    try {
        if (platform::UpperCaseAscii(platform::ExtractFileExt(path)) == ".MP3" && !UseMediaPlayerForMp3)
            PlayMp3File(path);
        else
            PlayMediaFile(path);
    } catch (...) {
        // A track that cannot be played is silent.
    }
}

void TMusicPlaylist::TrackEnded(bool playedSound)
{
    if (playedSound)
        MusicSet.SilentTracks.clear();
    else if (MusicSet.Current != -1)
        MusicSet.SilentTracks.insert(MusicSet.Current);
    // Every track of the list has turned out silent: the music ends for this run, the list
    // emptied as on closing.
    if (MusicSet.Files && !MusicSet.Files->empty() && MusicSet.SilentTracks.size() >= MusicSet.Files->size()) {
        ClearMusicList();
        return;
    }
    PlayNextMusic();
}

void TMusicPlaylist::CreateMp3Player()
{
    // Kept even when Init fails: later tracks then fail at Open, as a missing library should.
    Mp3Player = std::make_unique<TMPEGPlayer>(timers_);
    Mp3Player->OnPlayEnd = [this](TMPEGPlayer& player) { TrackEnded(HeldSound(player)); };
    Mp3Player->Seekable = false;
    Mp3Player->FromStream = false;
    Mp3Player->SetPlayerPriority(TPlayPriority::Normal);
    // Init copies these two into the position timer.
    Mp3Player->UseTimer = true;
    Mp3Player->SetTimerFreq(kPositionCheckInterval);
    Mp3Player->AutoPlay = false;
    Mp3Player->SetOutputDevice(TOutputDevice::wavemapper);
    Mp3Player->StartPos = 0;
    Mp3Player->EndPos = 0; // the whole track
    Mp3Player->PathToDLL = decoderFolder_;
    Mp3Player->Init();
}

void TMusicPlaylist::PlayMp3File(const std::string& Path)
{
    try {
        if (!Mp3Player)
            CreateMp3Player();
        Mp3Player->SetStreamName(Path); // closes the previous track
        Mp3Player->Open();
        Mp3Player->Play();
    } catch (...) {
        // The track stays silent and no end event will come: the music ends here.
    }
}

void TMusicPlaylist::StopMp3()
{
    if (!Mp3Player)
        return;
    try {
        // In any other mode the player is left as it is; the next track's StreamName closes it.
        if (Mp3Player->GetPlayerMode() == kPlayerModePlaying) {
            Mp3Player->Stop();
            Mp3Player->Close();
        }
    } catch (...) {
        // A player that cannot be stopped has nothing left to stop.
    }
}

void TMusicPlaylist::PlayMediaFile(const std::string& Path)
{
    try {
        if (!MediaPlayer) {
            MediaPlayer = mediaPlayers_.CreateMediaPlayer();
            // Every notification moves on, whether the track played out or was stopped: on
            // closing, the list is empty by the time the stop's notification arrives.
            MediaPlayer->OnNotify = [this] { TrackEnded(MediaPlayer->PlayedSound()); };
        }
        MediaPlayer->Close();
        MediaPlayer->Open(Path);
        MediaPlayer->Play();
    } catch (...) {
        // A file the device cannot open is silent: the music ends here.
    }
}

void TMusicPlaylist::StopMediaFile()
{
    if (!MediaPlayer)
        return;
    try {
        if (MediaPlayer->IsPlaying()) {
            MediaPlayer->Stop();
            MediaPlayer->Close();
        }
    } catch (...) {
        // A device that cannot be stopped has nothing left to stop.
    }
}

void TMusicPlaylist::StopMusic()
{
    // Each stop guards itself, so both run.
    StopMp3();
    StopMediaFile();
    MusicSet.CurrentFile.clear();
}
