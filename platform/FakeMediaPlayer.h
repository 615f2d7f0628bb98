#pragma once

#include "platform/MediaPlayer.h"

#include <set>
#include <string>
#include <vector>

namespace platform {

// Media players for tests that record what is asked of them and play nothing. A file "plays"
// from Play until the test ends it with EndTrack or the player is stopped or closed. Like the
// real device, a player stopped while playing notifies once; the fake does it inside Stop, the
// earliest a real device could, so that a caller that is not ready for it shows. Main thread
// only.
class FakeMediaPlayerService final : public MediaPlayerService {
public:
    FakeMediaPlayerService() = default;
    FakeMediaPlayerService(const FakeMediaPlayerService&) = delete;
    FakeMediaPlayerService& operator=(const FakeMediaPlayerService&) = delete;

    [[nodiscard]] std::unique_ptr<MediaPlayer> CreateMediaPlayer() override;

    // Ends the file that plays as if it had played out: its player notifies. False when no
    // player plays.
    bool EndTrack();

    // Every call on every player made here, in order, with the file it concerns: "open NAME",
    // "play NAME", "stop NAME", "close NAME" ("close" alone when nothing was open).
    std::vector<std::string> Calls;
    // Files whose Open throws, as a file that is missing or cannot be read does.
    std::set<std::string> UnopenableFiles;
    // Files that hold no sound: they play, and end, but PlayedSound says false.
    std::set<std::string> SilentFiles;
    int PlayersMade = 0;

private:
    class FakeMediaPlayer;
    friend class FakeMediaPlayer;

    std::vector<FakeMediaPlayer*> players_;
};

} // namespace platform
