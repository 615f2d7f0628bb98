#pragma once

#include "platform/MediaPlayer.h"

namespace platform {

// Media players on the system's Media Control Interface. Each file goes first to the device that
// MCI chooses by its extension (WAV files to the wave device), and when that device cannot open
// it, to the DirectShow device ("mpegvideo"), which tells the type by the file's content and plays
// whatever the installed decoders can (MP3, OGG, files with a wrong or no extension). Make the
// service and its players on the main thread: the ends of plays reach them through its message
// loop.
class MciMediaPlayerService final : public MediaPlayerService {
public:
    [[nodiscard]] std::unique_ptr<MediaPlayer> CreateMediaPlayer() override;
};

} // namespace platform
