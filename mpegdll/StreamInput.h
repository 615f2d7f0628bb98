#pragma once

#include "mpegdll/MpegInput.h"
#include "mpegdll/mpegdll.h"

namespace mpegdll {

// The six callbacks of stream mode and the caller's user data handed to each.
struct StreamCallbacks {
    MpegOpenStreamCallback open = nullptr;
    MpegCloseStreamCallback close = nullptr;
    MpegRestartStreamCallback restart = nullptr;
    MpegReadStreamCallback read = nullptr;
    MpegSeekStreamCallback seek = nullptr;
    MpegStreamSizeCallback size = nullptr;
    void* userData = nullptr;

    [[nodiscard]] bool Complete() const { return open && close && restart && read && seek && size; }
};

// Whether the calling thread is inside one of the caller's stream callbacks. The library's
// exports refuse to run there: the request that led to the callback may hold the library, or be
// waiting for the very thread that runs it.
[[nodiscard]] bool InsideStreamCallback();

// The caller's stream: opened by its `open` callback on construction and closed by `close` on
// destruction, so every open is matched by one close. Each call presets the result it passes,
// so a callback that leaves it untouched reports a failure.
class StreamInput final : public MpegInput {
public:
    // The callbacks must all be set.
    explicit StreamInput(const StreamCallbacks& callbacks);
    ~StreamInput() override;
    StreamInput(const StreamInput&) = delete;
    StreamInput& operator=(const StreamInput&) = delete;

    ptrdiff_t Read(void* buffer, size_t size) override;
    int64_t Seek(int64_t offset, int whence) override;
    [[nodiscard]] int64_t Size() override;
    [[nodiscard]] bool Seekable() const override { return seekable_; }
    bool Rewind() override;

private:
    StreamCallbacks callbacks_;
    void* context_ = nullptr;
    bool seekable_ = true;
};

} // namespace mpegdll
