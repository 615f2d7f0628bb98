// The cross-fade: every byte of the display moves from the old picture to the new one by
// Progress percent. The result is exact integer arithmetic at close to the cost of a plain copy:
// each byte is scaled by a percentage with one 16-bit high multiply, and both pictures are read
// in the same pass that writes the display, so the display need not hold the old picture first.
#include "effects/PixelFamilies.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// byte * percent / 100, truncated, as one 16-bit high multiply: (byte * factor) >> 16 with
// factor = percent * 2^16 / 100 rounded up. The factor's excess over the true ratio is below
// 2^-16, so across all 256 bytes it adds less than 1/100 and no quotient comes out one too high.
// The factor fits 16 bits for percentages up to 99; 0 and 100 make the blend a no-op or a copy
// and never get here.
constexpr uint16_t PercentFactor(uint16_t percent)
{
    return static_cast<uint16_t>((uint32_t{percent} * 65536u + 99u) / 100u);
}

constexpr uint16_t ScaleByte(uint8_t byte, uint16_t factor)
{
    return static_cast<uint16_t>((uint32_t{byte} * factor) >> 16);
}

constexpr bool ScalingIsExactForEveryPercent()
{
    for (uint32_t percent = 1; percent <= 99; ++percent) {
        for (uint32_t byte = 0; byte <= 255; ++byte) {
            if (ScaleByte(static_cast<uint8_t>(byte), PercentFactor(static_cast<uint16_t>(percent))) !=
                byte * percent / 100)
                return false;
        }
    }
    return true;
}
static_assert(ScalingIsExactForEveryPercent());

// Both terms are truncated on their own, so the sum never passes 255.
uint8_t BlendByte(uint8_t oldByte, uint8_t newByte, uint16_t keepFactor, uint16_t takeFactor)
{
    return static_cast<uint8_t>(ScaleByte(oldByte, keepFactor) + ScaleByte(newByte, takeFactor));
}

#if defined(__SSE2__)
// Sixteen bytes at a time, widened to 16-bit lanes for the high multiply. `outgoing` may be
// `display` itself.
size_t BlendVectors(uint8_t* display, const uint8_t* outgoing, const uint8_t* incoming, size_t count,
                    uint16_t keepFactor, uint16_t takeFactor)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(keepFactor));
    const __m128i take = _mm_set1_epi16(static_cast<int16_t>(takeFactor));
    const auto blendHalf = [&](__m128i oldHalf, __m128i newHalf) {
        return _mm_add_epi16(_mm_mulhi_epu16(oldHalf, keep), _mm_mulhi_epu16(newHalf, take));
    };
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i oldBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(outgoing + i));
        const __m128i newBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(incoming + i));
        const __m128i low = blendHalf(_mm_unpacklo_epi8(oldBytes, zero), _mm_unpacklo_epi8(newBytes, zero));
        const __m128i high = blendHalf(_mm_unpackhi_epi8(oldBytes, zero), _mm_unpackhi_epi8(newBytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(display + i), _mm_packus_epi16(low, high));
    }
    return i;
}
#else
size_t BlendVectors(uint8_t*, const uint8_t*, const uint8_t*, size_t, uint16_t, uint16_t)
{
    return 0;
}
#endif

void BlendRow(uint8_t* display, const uint8_t* outgoing, const uint8_t* incoming, size_t count, uint16_t keepFactor,
              uint16_t takeFactor)
{
    for (size_t i = BlendVectors(display, outgoing, incoming, count, keepFactor, takeFactor); i < count; ++i)
        display[i] = BlendByte(outgoing[i], incoming[i], keepFactor, takeFactor);
}

// Sets the rows of `display` to those of `source` (a no-op when they are one bitmap).
void CopyRows(gfx::Bitmap& display, const gfx::Bitmap& source, int32_t height, size_t rowBytes)
{
    if (&display == &source)
        return;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(display.Row(y), source.Row(y), rowBytes);
}
} // namespace

void BlendFrames(gfx::Bitmap& display, const gfx::Bitmap& oldFrame, const gfx::Bitmap& newFrame, int32_t P)
{
    const auto take = static_cast<uint16_t>(std::clamp(P, 0, 100));
    const auto keep = static_cast<uint16_t>(100 - take);
    const int32_t width = std::min({display.Width(), oldFrame.Width(), newFrame.Width()});
    const int32_t height = std::min({display.Height(), oldFrame.Height(), newFrame.Height()});
    const auto rowBytes = static_cast<size_t>(width) * gfx::Bitmap::kBytesPerPixel;
    if (take == 0) { // nothing of the new picture yet
        CopyRows(display, oldFrame, height, rowBytes);
        return;
    }
    if (keep == 0) { // nothing of the old one any more
        CopyRows(display, newFrame, height, rowBytes);
        return;
    }
    const uint16_t keepFactor = PercentFactor(keep);
    const uint16_t takeFactor = PercentFactor(take);
    for (int32_t y = 0; y < height; ++y)
        BlendRow(display.Row(y), oldFrame.Row(y), newFrame.Row(y), rowBytes, keepFactor, takeFactor);
}

void AddCrossFadeStyles(TStyleRegistry& registry)
{
    registry.Add(118, TPixelRecipe{.draw = [](gfx::Bitmap& display, const gfx::Bitmap& oldFrame,
                                              const gfx::Bitmap& newFrame, const TFrameQuantities& q) {
                                       BlendFrames(display, oldFrame, newFrame, q.P);
                                   },
                                   .setsEveryPixel = true});
}
