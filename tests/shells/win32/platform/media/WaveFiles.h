#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

// A WAV file of `seconds` of a quiet 440 Hz tone, 16-bit stereo at 44.1 kHz, written by the test
// itself: the Windows tests run where no sound tool can make one. 0 seconds gives a header alone.
inline std::string WriteToneWave(const std::filesystem::path& file, double seconds)
{
    constexpr uint32_t kRate = 44100;
    constexpr uint16_t kChannels = 2;
    constexpr uint16_t kBytesPerFrame = kChannels * 2;
    const auto frames = static_cast<uint32_t>(seconds * kRate);
    const uint32_t dataBytes = frames * kBytesPerFrame;
    std::ofstream out(file, std::ios::binary);
    const auto put = [&out](auto value) { out.write(reinterpret_cast<const char*>(&value), sizeof value); };
    out.write("RIFF", 4);
    put(uint32_t{36 + dataBytes});
    out.write("WAVEfmt ", 8);
    put(uint32_t{16});
    put(uint16_t{1}); // PCM
    put(kChannels);
    put(kRate);
    put(uint32_t{kRate * kBytesPerFrame});
    put(kBytesPerFrame);
    put(uint16_t{16});
    out.write("data", 4);
    put(dataBytes);
    for (uint32_t frame = 0; frame < frames; ++frame) {
        const auto sample = static_cast<int16_t>(6000 * std::sin(2 * std::numbers::pi * 440 * frame / kRate));
        put(sample);
        put(sample);
    }
    return file.string();
}
