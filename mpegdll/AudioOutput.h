#pragma once

#include "mpegdll/AudioFormat.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct out123_struct;

namespace mpegdll {

// Where decoded samples go: the desktop's sound server or sound card, or a raw PCM file.
struct OutputTarget {
    int32_t device = 0; // MPEGDLL_OUTPUT_SOUND or MPEGDLL_OUTPUT_PCM_FILE
    std::string fileName;
};

// An audio output opened through libout123. Writing to a sound card blocks as the card plays, but
// some sinks take samples as fast as they come (ALSA's null device, a sound server with nothing
// behind it), and a file always does. So the output also keeps the time at which what it was
// given will have been heard, for a writer that wants to stay in step with the listener.
// Failures to open or start throw Failure(MPEGDLL_OUTPUT_ERROR).
class AudioOutput {
public:
    using Clock = std::chrono::steady_clock;

    explicit AudioOutput(const OutputTarget& target);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Prepares for samples of `format`; again whenever the format changes.
    void Start(const AudioFormat& format);
    // False when the samples could not all be written.
    bool Write(std::span<const uint8_t> samples);
    // The time spent paused is not heard, so it does not count as playing.
    void Pause();
    void Resume();
    // Forgets what the device still holds and has not played.
    void Discard();

    // The moment at which the listener will have heard all but the last `lead` of what was
    // written, as real time runs: a writer that waits for it is never further ahead than that.
    // Time spent paused does not count. Long past for a file, which is written as fast as the
    // decoder goes.
    [[nodiscard]] Clock::time_point HeardAt(std::chrono::milliseconds lead) const;

private:
    struct HandleDeleter {
        void operator()(out123_struct* handle) const;
    };

    // What is written from now on is heard from now on.
    void RestartClock();

    std::unique_ptr<out123_struct, HandleDeleter> handle_;
    bool toSound_ = false;
    AudioFormat format_;
    Clock::time_point clockStart_;
    int64_t framesWritten_ = 0;
    std::optional<Clock::time_point> pausedAt_;
};

} // namespace mpegdll
