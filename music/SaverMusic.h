#pragma once

// The background music of a full-screen run, as the full-screen window drives it: started when
// the window shows, and on closing the playlist cleared before the music stops.
class TSaverMusic {
public:
    virtual ~TSaverMusic() = default;

    // Plays Settings.Music when the show wants music, from the start of the playlist.
    virtual void StartMusic() = 0;
    virtual void ClearMusicList() = 0;
    virtual void StopMusic() = 0;
};
