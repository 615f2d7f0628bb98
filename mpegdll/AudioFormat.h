#pragma once

#include <cstddef>
#include <cstdint>

namespace mpegdll {

// Decoded audio as the library hands it on: interleaved signed 16-bit samples in the machine's
// byte order, at `rate` sample frames a second.
struct AudioFormat {
    int64_t rate = 0;
    int channels = 0;

    bool operator==(const AudioFormat&) const = default;

    [[nodiscard]] size_t FrameBytes() const { return static_cast<size_t>(channels) * 2; }
    // Sample frames and milliseconds, both ways; 0 when the rate is unknown.
    [[nodiscard]] int64_t Frames(int64_t ms) const { return ms * rate / 1000; }
    [[nodiscard]] int64_t Ms(int64_t frames) const { return rate > 0 ? frames * 1000 / rate : 0; }
};

} // namespace mpegdll
