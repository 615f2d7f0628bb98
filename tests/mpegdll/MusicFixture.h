#pragma once

#include <cstdint>

// What tests/data/make_test_music.sh put into music/tone-2s.mp3.
constexpr int64_t kToneRate = 44100;
constexpr int64_t kToneFrames = 88200; // 2.000 s
constexpr int64_t kToneBytes = kToneFrames * 4; // 16-bit stereo
// An MPEG layer 3 frame holds 1152 sample frames. A decoder that honours the encoder's record of
// its delay and padding gives back exactly kToneFrames; one that does not adds the delay and
// padding, together less than two frames.
constexpr int64_t kFramesTolerance = 2 * 1152;
