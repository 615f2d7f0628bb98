#pragma once

#include <cstdint>

namespace gfx {

// The one process-wide random generator. Random(n) is uniform over 0..n-1, and 0 when n <= 0.
// Only the main thread draws from it.
[[nodiscard]] int32_t Random(int32_t n);

// Reseeds the generator; the same seed gives the same sequence of Random results.
void RandomSeed(uint64_t seed);

// Seeds from the time of day, as the program does at start-up.
void RandomizeFromClock();

} // namespace gfx
