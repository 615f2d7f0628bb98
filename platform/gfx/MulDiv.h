#pragma once

#include <cstdint>

namespace gfx {

// a * b / c with a 64-bit intermediate, rounded to the nearest integer with halves away from
// zero: MulDiv(1, 1, 2) = 1, MulDiv(-1, 1, 2) = -1. A divisor of 0 gives -1, as does a result
// that does not fit 32 bits.
[[nodiscard]] int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Signed division truncating toward zero (-7 div 2 = -3); C++ division already does this, the
// name makes formulas read like their definitions.
[[nodiscard]] constexpr int32_t Div(int32_t a, int32_t b) { return a / b; }

// Division rounding toward minus infinity (-7 / 2 gives -4) and toward plus infinity (7 / 2 gives
// 4), for any signed integer type, 128-bit ones included.
template <typename Int>
[[nodiscard]] constexpr Int FloorDiv(Int numerator, Int denominator)
{
    const Int quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

template <typename Int>
[[nodiscard]] constexpr Int CeilDiv(Int numerator, Int denominator)
{
    return -FloorDiv<Int>(-numerator, denominator);
}

} // namespace gfx
