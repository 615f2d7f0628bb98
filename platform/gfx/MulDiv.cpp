#include "platform/gfx/MulDiv.h"

#include <limits>

namespace gfx {

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = static_cast<int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    // Work on magnitudes so that rounding half away from zero is a plain "add half, truncate".
    // |a * b| is at most 2^62, so doubling it still fits 64 unsigned bits.
    const uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product)
                                           : static_cast<uint64_t>(product);
    const uint64_t divisor = c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c))
                                   : static_cast<uint64_t>(c);
    const uint64_t quotient = (2 * magnitude + divisor) / (2 * divisor);

    const uint64_t limit = negative ? uint64_t{1} << 31 : uint64_t{std::numeric_limits<int32_t>::max()};
    if (quotient > limit)
        return -1;
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(quotient))
                    : static_cast<int32_t>(quotient);
}

} // namespace gfx
