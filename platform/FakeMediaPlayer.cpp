/*
 * Each fake player registers itself in the service's players_ list for its lifetime and records
 * every call into the service's Calls, so EndTrack can find a playing player and end it. Ending,
 * whether from EndTrack or from Stop while playing, clears the playing flag before OnNotify runs,
 * so the handler sees IsPlaying false.
 */
#include "platform/FakeMediaPlayer.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

class FakeMediaPlayerService::FakeMediaPlayer final : public MediaPlayer {
public:
    explicit FakeMediaPlayer(FakeMediaPlayerService& service) : service_(service)
    {
        service_.players_.push_back(this);
    }
    ~FakeMediaPlayer() override { std::erase(service_.players_, this); }

    void Open(const std::string& fileName) override
    {
        Record("open " + fileName);
        // The call is recorded before the throw, so a failed open still shows in Calls; the player
        // keeps the file and state it had before.
        if (service_.UnopenableFiles.contains(fileName))
            throw std::runtime_error("cannot open the media file " + fileName);
        playing_ = false;
        fileName_ = fileName;
    }
    void Play() override
    {
        Record("play " + fileName_);
        // With no file open, Play is recorded but nothing plays, so no notification follows.
        playing_ = !fileName_.empty();
    }
    [[nodiscard]] bool IsPlaying() const override { return playing_; }
    [[nodiscard]] bool PlayedSound() const override { return !service_.SilentFiles.contains(fileName_); }
    void Stop() override
    {
        Record("stop " + fileName_);
        if (playing_)
            End();
    }
    void Close() override
    {
        Record(fileName_.empty() ? "close" : "close " + fileName_);
        playing_ = false;
        fileName_.clear();
    }

    // The play is over and the owner hears of it.
    void End()
    {
        playing_ = false;
        if (OnNotify)
            OnNotify();
    }

private:
    void Record(std::string call) { service_.Calls.push_back(std::move(call)); }

    FakeMediaPlayerService& service_;
    std::string fileName_;
    bool playing_ = false;
};

std::unique_ptr<MediaPlayer> FakeMediaPlayerService::CreateMediaPlayer()
{
    ++PlayersMade;
    return std::make_unique<FakeMediaPlayer>(*this);
}

bool FakeMediaPlayerService::EndTrack()
{
    // When several players play, the first registered, in creation order, is the one ended.
    const auto playing = std::ranges::find_if(players_, [](const FakeMediaPlayer* player) { return player->IsPlaying(); });
    if (playing == players_.end())
        return false;
    (*playing)->End();
    return true;
}

} // namespace platform
