#pragma once

// The background music of a full-screen run, as the full-screen window drives it. The music
// controller is not part of the program yet: until it is, the window is given none and a run
// is silent.
class TSaverMusic {
public:
    virtual ~TSaverMusic() = default;

    // Plays Settings.Music when the show wants music, from the start of the playlist.
    virtual void StartMusic() = 0;
    virtual void ClearMusicList() = 0;
    virtual void StopMusic() = 0;
};
