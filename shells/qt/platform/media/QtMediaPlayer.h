#pragma once

#include "platform/MediaPlayer.h"

namespace platform {

// Media players on Qt Multimedia with its GStreamer back end, which tells a file's type by its
// content and plays to a fake sink where there is no sound device. Construct it on the main
// thread once the application object exists; the players it makes live on that thread.
class QtMediaPlayerService final : public MediaPlayerService {
public:
    // Selects the GStreamer back end for the process (the other one that Qt ships crashes on
    // machines without a sound device) and quiets its warnings.
    QtMediaPlayerService();

    [[nodiscard]] std::unique_ptr<MediaPlayer> CreateMediaPlayer() override;
};

} // namespace platform
