#pragma once

#include "music/MPEGPlay.h"
#include "music/SaverMusic.h"
#include "platform/MediaPlayer.h"
#include "platform/Timer.h"
#include "settings/SaverSetting.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

// The playlist: a copy of the show's music list and where playing has got to in it.
struct TMyMusicSet {
    std::optional<TStringList> Files; // made by the first SetMusicList
    bool RandomPick{};
    bool Loop{};
    std::string CurrentFile; // the track chosen or playing; empty when none
    int32_t Current{};       // its index in Files; -1 before the first track and after the last
    int32_t PlayCount{};     // random picks made in this pass, minus one; -1 before the first
    // The indices of the tracks that have ended without a sound since a track last played some.
    std::set<int32_t> SilentTracks;
};

// The background music of a full-screen run: plays the show's music list one track after
// another, in list order or by random picks, once or for ever. MP3 files go to the MPEG player
// (unless UseMediaPlayerForMp3 says otherwise), every other file to the media player; each
// player's end-of-track event starts the next track. A track that cannot be played ends the
// music there, silently: nothing here reports an error. So does a whole pass over the list in
// which no track held any sound: going round again would only restart silent tracks as fast as
// the players report their ends. The two players are made on first use
// and kept until the controller goes. Main thread only.
class TMusicPlaylist final : public TSaverMusic {
public:
    // `timers` drives the MPEG player's position timer; `decoderFolder` is the folder the MPEG
    // player loads its decoder library from, empty for the system's search.
    TMusicPlaylist(platform::TimerService& timers, platform::MediaPlayerService& mediaPlayers,
                   std::string decoderFolder = {});
    // Releases the MPEG player, then the media player, without stopping them first.
    ~TMusicPlaylist() override;
    TMusicPlaylist(const TMusicPlaylist&) = delete;
    TMusicPlaylist& operator=(const TMusicPlaylist&) = delete;

    void StartMusic() override;
    void ClearMusicList() override;
    // Stops both players and forgets the current track; the position in the list stays.
    void StopMusic() override;

    // Installs a playlist, positioned before its first track.
    void SetMusicList(const TStringList& List, bool RandomPick, bool Loop);
    // The advance rule: moves Current and CurrentFile to the next track, or to none.
    void NextMusicFile();
    // Moves to the next track and starts it on the player its extension calls for. A missing
    // file starts nothing, which ends the music.
    void PlayNextMusic();
    void PlayMp3File(const std::string& Path);
    void StopMp3();
    void PlayMediaFile(const std::string& Path);
    void StopMediaFile();

    TMyMusicSet MusicSet;
    std::unique_ptr<TMPEGPlayer> Mp3Player;
    std::unique_ptr<platform::MediaPlayer> MediaPlayer;

private:
    void CreateMp3Player();
    // A player's end-of-track event: the next track, unless the whole list has now ended silent.
    void TrackEnded(bool playedSound);

    platform::TimerService& timers_;
    platform::MediaPlayerService& mediaPlayers_;
    std::string decoderFolder_;
};
