#pragma once

#include "mpegdll/AudioFormat.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct out123_struct;

namespace mpegdll {

// Where decoded samples go: the desktop's sound server or sound card, or a raw PCM file.
struct OutputTarget {
    int32_t device = 0; // MPEGDLL_OUTPUT_SOUND or MPEGDLL_OUTPUT_PCM_FILE
    std::string fileName;
};

// An audio output opened through libout123. Writing to the sound blocks as the device plays;
// writing to a file does not. Failures to open or start throw Failure(MPEGDLL_OUTPUT_ERROR).
class AudioOutput {
public:
    explicit AudioOutput(const OutputTarget& target);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Prepares for samples of `format`; again whenever the format changes.
    void Start(const AudioFormat& format);
    // False when the samples could not all be written.
    bool Write(std::span<const uint8_t> samples);
    void Pause();
    void Resume();
    // Forgets what the device still holds and has not played.
    void Discard();
    // Waits until the device has played what it holds.
    void Drain();

private:
    struct HandleDeleter {
        void operator()(out123_struct* handle) const;
    };

    std::unique_ptr<out123_struct, HandleDeleter> handle_;
};

} // namespace mpegdll
