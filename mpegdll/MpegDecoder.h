#pragma once

#include "mpegdll/AudioFormat.h"
#include "mpegdll/MpegInput.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct mpg123_handle_struct;

namespace mpegdll {

// One MPEG audio track decoded by libmpg123 into AudioFormat samples. Gapless decoding is on,
// so a track whose encoder recorded its delay and padding decodes to exactly its original
// length. Failures throw Failure: MPEGDLL_INTERNAL_ERROR when the decoder cannot be set up,
// MPEGDLL_INPUT_ERROR when the input holds no MPEG audio, MPEGDLL_INPUT_NOT_SEEKABLE for a
// position asked of an input that cannot seek. Not thread-safe.
class MpegDecoder {
public:
    MpegDecoder();
    ~MpegDecoder();
    MpegDecoder(const MpegDecoder&) = delete;
    MpegDecoder& operator=(const MpegDecoder&) = delete;

    // Only a regular file: anything else (a pipe, a device, a folder) is MPEGDLL_INPUT_ERROR at
    // once. One file per decoder.
    void OpenFile(const std::string& fileName);
    // `input` must outlive the decoder.
    void OpenInput(MpegInput& input);

    // The format of the samples Decode gives now; it may change between calls when the
    // track's frames do.
    [[nodiscard]] AudioFormat Format() const { return format_; }
    // Of the frame decoded last: kbit/s (0 before the first) and the layer, 1 to 3.
    [[nodiscard]] int Bitrate() const;
    [[nodiscard]] int Layer() const;
    // The track's length in sample frames, or 0 when it cannot be told.
    [[nodiscard]] int64_t Length() const;
    // The sample frame the next Decode starts at.
    [[nodiscard]] int64_t Position() const;
    [[nodiscard]] bool Seekable() const;

    // Fills `buffer` with whole sample frames; the number of bytes, 0 once the track has ended.
    // A track whose data breaks off or turns to garbage ends there.
    size_t Decode(std::span<uint8_t> buffer);
    // Moves to sample frame `frame`, at most the end of the track.
    void SeekTo(int64_t frame);
    // Back to the track's first sample, also on an input that cannot seek (which is read again
    // from its start).
    void Rewind();

private:
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };

    void AttachInput();
    void ReadFormat();
    void LearnLength();

    std::unique_ptr<mpg123_handle_struct, HandleDeleter> handle_;
    MpegInput* input_ = nullptr;
    int fd_ = -1; // the named file's, when one is open
    AudioFormat format_;
};

} // namespace mpegdll
