#include "platform/gfx/Random.h"

#include <chrono>

namespace gfx {

namespace {

// A permuted congruential generator: a 64-bit linear congruential state whose output is a
// 32-bit xorshift of the high bits rotated by the top bits. Small, fast and statistically far
// better than the bare congruential step.
class PcgGenerator {
public:
    explicit PcgGenerator(uint64_t seed) { Seed(seed); }

    void Seed(uint64_t seed)
    {
        state_ = 0;
        Next();
        state_ += seed;
        Next();
    }

    uint32_t Next()
    {
        const uint64_t old = state_;
        state_ = old * kMultiplier + kIncrement;
        const auto xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
        const auto rotation = static_cast<uint32_t>(old >> 59);
        return (xorshifted >> rotation) | (xorshifted << ((0u - rotation) & 31));
    }

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    static constexpr uint64_t kIncrement = 1442695040888963407ULL;
    uint64_t state_ = 0;
};

PcgGenerator& Generator()
{
    static PcgGenerator generator(0x853c49e6748fea9bULL);
    return generator;
}

} // namespace

int32_t Random(int32_t n)
{
    if (n <= 0)
        return 0;
    // Multiply-shift maps 32 random bits onto 0..n-1; rejecting the few low products that would
    // make some results one draw more likely removes the bias that "% n" would have.
    const auto range = static_cast<uint32_t>(n);
    const uint32_t threshold = (0u - range) % range;
    uint64_t product = static_cast<uint64_t>(Generator().Next()) * range;
    while (static_cast<uint32_t>(product) < threshold)
        product = static_cast<uint64_t>(Generator().Next()) * range;
    return static_cast<int32_t>(product >> 32);
}

void RandomSeed(uint64_t seed)
{
    Generator().Seed(seed);
}

void RandomizeFromClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    RandomSeed(static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

} // namespace gfx
