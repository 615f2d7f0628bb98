#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A player for one sound file at a time, of any type the desktop can play (WAV, OGG Vorbis,
// FLAC, MP3, ...). The type is told by the file's content, not its name. Main thread only.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Opens `fileName`; throws std::runtime_error when it cannot be opened. A file whose content
    // turns out unplayable only once it plays ends silently: no notification follows its Play.
    virtual void Open(const std::string& fileName) = 0;
    // Starts the open file. Exactly one OnNotify follows on the main thread, after Play has
    // returned: when the file has played to its end, or when Stop ended it early.
    virtual void Play() = 0;
    [[nodiscard]] virtual bool IsPlaying() const = 0;
    // Whether the file last played holds any sound: false for one that ends as soon as it starts,
    // such as a WAV file of a header alone. Asked when its notification comes.
    [[nodiscard]] virtual bool PlayedSound() const = 0;
    virtual void Stop() = 0;
    // Releases the open file, if any. A file closed while playing is not notified.
    virtual void Close() = 0;

    std::function<void()> OnNotify;
};

class MediaPlayerService {
public:
    virtual ~MediaPlayerService() = default;

    [[nodiscard]] virtual std::unique_ptr<MediaPlayer> CreateMediaPlayer() = 0;
};

} // namespace platform
