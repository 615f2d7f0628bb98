// The corner rotations: every display pixel takes the new picture's pixel turned about a corner.
// The result is exact: each row is walked in fixed point, going back to the extended-precision
// formula only where a coordinate comes close enough to a rounding tie that fixed point could
// round it differently.
#include "effects/PixelFamilies.h"
#include "platform/gfx/MulDiv.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

// The rotation gathers source pixels with AVX2 where the processor has it. The build targets
// processors without it, so only the functions that use it are compiled for it, and they are
// called only after asking the processor.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define IMAGESAVER_ROTATE_GATHER 1
#define IMAGESAVER_GATHER_TARGET __attribute__((target("avx2")))
#define IMAGESAVER_PERMUTE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#else
#define IMAGESAVER_ROTATE_GATHER 0
#endif

namespace {

struct TSourcePixel {
    int64_t x;
    int64_t y;
};

// Nearest integer, halves to the even neighbour, whatever rounding mode the FPU is left in.
int64_t RoundHalfEven(long double value)
{
    const long double below = std::floor(value);
    const long double excess = value - below; // exact: the fraction bits of value
    auto rounded = static_cast<int64_t>(below);
    if (excess > 0.5L || (excess == 0.5L && rounded % 2 != 0))
        ++rounded;
    return rounded;
}

struct TTurn {
    int32_t cx;
    int32_t cy;
    long double c; // cos a
    long double s; // sin a

    // The defining formula, in extended precision.
    [[nodiscard]] TSourcePixel ExactSource(int64_t x, int64_t y) const
    {
        const auto dx = static_cast<long double>(x - cx);
        const auto dy = static_cast<long double>(y - cy);
        return {RoundHalfEven(dx * c - dy * s) + cx, RoundHalfEven(dx * s + dy * c) + cy};
    }
};

// NewFrame as the rotation reads it. Held by value in the loops: the pixel writes go through
// byte pointers, which may alias anything, so fields reached through a reference would be
// reloaded for every pixel.
struct TSourceView {
    const uint8_t* pixels;
    size_t stride;
    int64_t width;
    int64_t height;

    void Copy(uint8_t* target, TSourcePixel source) const
    {
        std::memcpy(target, pixels + static_cast<size_t>(source.y) * stride + 3 * static_cast<size_t>(source.x), 3);
    }

    void CopyIfInside(uint8_t* target, TSourcePixel source) const
    {
        if (static_cast<uint64_t>(source.x) < static_cast<uint64_t>(width) &&
            static_cast<uint64_t>(source.y) < static_cast<uint64_t>(height))
            Copy(target, source);
    }
};

// The display and NewFrame as the rotation sees them: the area they share.
struct TRotationFrame {
    gfx::Bitmap& display;
    TSourceView source;

    [[nodiscard]] int32_t Width() const { return static_cast<int32_t>(source.width); }
    [[nodiscard]] int32_t Height() const { return static_cast<int32_t>(source.height); }
};

void RotateExactly(const TRotationFrame& frame, const TTurn& turn)
{
    const TSourceView source = frame.source;
    for (int32_t y = 0; y < frame.Height(); ++y) {
        uint8_t* target = frame.display.Row(y);
        for (int32_t x = 0; x < frame.Width(); ++x)
            source.CopyIfInside(target + 3 * x, turn.ExactSource(x, y));
    }
}

// Fixed-point coordinates: 32 fraction bits in 64. Along a row the source moves by (cos a,
// sin a) per pixel, so a pixel costs two additions. Each step may be off by half a unit of the
// last place; with the row's start and the extended formula's own rounding the error stays below
// width + 2 such units. A fixed-point value closer than that to a half pixel could round the
// other way, so those pixels (a few in a million) use the exact formula.
constexpr int kFractionBits = 32;
constexpr int64_t kOnePixel = int64_t{1} << kFractionBits;
constexpr int64_t kHalfPixel = kOnePixel / 2;
// Keeps every |coordinate| * 2^32 well inside 64 bits; larger pictures take the exact formula.
constexpr int64_t kFixedPointLimit = int64_t{1} << 28;

bool FitsFixedPoint(const TRotationFrame& frame, const TTurn& turn)
{
    const auto fits = [](int64_t value) { return value > -kFixedPointLimit && value < kFixedPointLimit; };
    return fits(frame.Width()) && fits(frame.Height()) && fits(turn.cx) && fits(turn.cy);
}

// Scaling by a power of two is exact, so a multiplication gives what ldexp would, without the
// library call that every row's walk would otherwise pay for twice.
int64_t ToFixed(long double value)
{
    constexpr auto kScale = static_cast<long double>(kOnePixel);
    return std::llround(value * kScale);
}

// The walk keeps each coordinate as its fixed-point value plus half a pixel plus the pivot, so
// that the rounded source pixel is simply the integer part; a rounding tie then sits at a
// fraction of zero.
int64_t WholePixel(int64_t biased)
{
    return biased >> kFractionBits;
}

bool NearTie(int64_t biased, uint32_t margin)
{
    return static_cast<uint32_t>(static_cast<uint32_t>(biased) + margin) <= 2 * margin;
}

// A half-open run of x along a row.
struct TXRun {
    int64_t first;
    int64_t last;
};

// The x in 0 .. width - 1 for which start + x * step lies in lo .. hi.
TXRun RunWithin(int64_t start, int64_t step, int64_t lo, int64_t hi, int32_t width)
{
    if (step == 0)
        return start >= lo && start <= hi ? TXRun{0, width} : TXRun{0, 0};
    // Dividing by a negative step swaps which bound limits x from below.
    const int64_t lowerBound = step > 0 ? lo : hi;
    const int64_t upperBound = step > 0 ? hi : lo;
    const int64_t first = -gfx::FloorDiv(start - lowerBound, step);
    const int64_t last = gfx::FloorDiv(upperBound - start, step) + 1;
    return {std::max<int64_t>(first, 0), std::min<int64_t>(last, width)};
}

TXRun Overlap(TXRun a, TXRun b)
{
    return {std::max(a.first, b.first), std::min(a.last, b.last)};
}

// One row's walk: the biased fixed-point source position at x = 0; the run of x whose source can
// lie inside the picture, and within it the run whose fixed-point source certainly does. Pixels
// outside `reach` are certain to look outside, so they are never visited (at low Progress that is
// most of the frame); inside `inside` no pixel needs a bounds check but those that take the
// exact formula.
struct TRowWalk {
    int64_t u;
    int64_t v;
    TXRun reach;
    TXRun inside;
};

class TFixedPointTurn {
public:
    TFixedPointTurn(const TTurn& exact, int32_t width)
        : turn_(exact)
        , stepX_(ToFixed(exact.c))
        , stepY_(ToFixed(exact.s))
        , margin_(static_cast<uint32_t>(width + 2))
    {
    }

    [[nodiscard]] TRowWalk WalkRow(const TRotationFrame& frame, int32_t y) const
    {
        const auto dx = static_cast<long double>(-turn_.cx);
        const auto dy = static_cast<long double>(y - turn_.cy);
        const int64_t u = ToFixed(dx * turn_.c - dy * turn_.s) + kHalfPixel + int64_t{turn_.cx} * kOnePixel;
        const int64_t v = ToFixed(dx * turn_.s + dy * turn_.c) + kHalfPixel + int64_t{turn_.cy} * kOnePixel;
        const int64_t width = int64_t{frame.Width()} * kOnePixel;
        const int64_t height = int64_t{frame.Height()} * kOnePixel;
        // Bounds half a pixel wider than rounding into the picture needs, far more than the
        // fixed-point error, so no pixel that lands inside is left out.
        const TXRun reach = Overlap(RunWithin(u, stepX_, -kHalfPixel, width + kHalfPixel, frame.Width()),
                                    RunWithin(v, stepY_, -kHalfPixel, height + kHalfPixel, frame.Width()));
        const TXRun inside = Overlap(RunWithin(u, stepX_, 0, width - 1, frame.Width()),
                                     RunWithin(v, stepY_, 0, height - 1, frame.Width()));
        return {u, v, reach, Overlap(inside, reach)};
    }

    // The part of a row from run.first to run.last: the stretch certainly inside the picture
    // without bounds checks, the pixels on either side of it with them.
    void RotateRun(const TRotationFrame& frame, const TRowWalk& walk, int32_t y, TXRun run) const
    {
        const TXRun inside = Overlap(walk.inside, run);
        if (inside.first >= inside.last) {
            RotatePixels<true>(frame, walk, y, run);
            return;
        }
        RotatePixels<true>(frame, walk, y, {run.first, inside.first});
        RotateInside(frame, walk, y, inside);
        RotatePixels<true>(frame, walk, y, {inside.last, run.last});
    }

private:
    // Pixels whose fixed-point source is certainly inside the picture. Away from the last source
    // row every source pixel can be read as four bytes, which lets the vector unit fetch eight
    // pixels at a time where the processor can gather.
    void RotateInside(const TRotationFrame& frame, const TRowWalk& walk, int32_t y, TXRun inside) const
    {
#if IMAGESAVER_ROTATE_GATHER
        const int64_t lastRowStart = int64_t{frame.Height() - 1} * kOnePixel;
        const TXRun wide = Overlap(inside, RunWithin(walk.v, stepY_, 0, lastRowStart - 1, frame.Width()));
        if (CanPermute() && SuitsRowReads(frame) && wide.last - wide.first >= kRowReadLanes) {
            RotatePixels<false>(frame, walk, y, {inside.first, wide.first});
            const int64_t blocksEnd = wide.first + (wide.last - wide.first) / kRowReadLanes * kRowReadLanes;
            RotateByRowReads(frame, walk, y, {wide.first, blocksEnd});
            RotatePixels<false>(frame, walk, y, {blocksEnd, inside.last});
            return;
        }
        if (CanGather() && FitsSixteenBitLanes(frame) && wide.last - wide.first >= kLanes) {
            RotatePixels<false>(frame, walk, y, {inside.first, wide.first});
            const int64_t blocksEnd = wide.first + (wide.last - wide.first) / kLanes * kLanes;
            RotateInBlocks(frame, walk, y, {wide.first, blocksEnd});
            RotatePixels<false>(frame, walk, y, {blocksEnd, inside.last});
            return;
        }
#endif
        RotatePixels<false>(frame, walk, y, inside);
    }

#if IMAGESAVER_ROTATE_GATHER
    static constexpr int64_t kLanes = 8;
    static constexpr int64_t kPrefetchRowsAhead = 8;

    // Gathering needs AVX2, which the build does not assume; the processor is asked once.
    static bool CanGather()
    {
        static const bool available = __builtin_cpu_supports("avx2");
        return available;
    }

    // A source offset is built as x * 3 + y * stride in one multiply-add of 16-bit halves.
    static bool FitsSixteenBitLanes(const TRotationFrame& frame)
    {
        constexpr int64_t kLimit = 32767;
        return frame.Width() <= kLimit && frame.Height() <= kLimit &&
               static_cast<int64_t>(frame.source.stride) <= kLimit;
    }

    // One coordinate of eight neighbouring pixels, split into whole pixels and a 32-bit fraction.
    // The fraction is kept with its top bit flipped so that a signed comparison orders it as
    // unsigned: AVX2 has no unsigned comparison of 32-bit lanes.
    struct TLanes {
        __m256i whole;
        __m256i flippedFraction;
    };

    // One coordinate of `kCount` neighbouring pixels from `start` on, as the vector lanes start:
    // whole pixels, and fractions with `flip` applied.
    template <int64_t kCount>
    struct TLaneValues {
        alignas(64) int32_t whole[kCount];
        alignas(64) uint32_t fraction[kCount];

        TLaneValues(int64_t start, int64_t step, uint32_t flip)
        {
            for (int64_t lane = 0; lane < kCount; ++lane) {
                const int64_t value = start + lane * step;
                whole[lane] = static_cast<int32_t>(WholePixel(value));
                fraction[lane] = static_cast<uint32_t>(value) ^ flip;
            }
        }
    };

    IMAGESAVER_GATHER_TARGET static TLanes StartLanes(int64_t start, int64_t step)
    {
        const TLaneValues<kLanes> values(start, step, 0x80000000u);
        return {_mm256_load_si256(reinterpret_cast<const __m256i*>(values.whole)),
                _mm256_load_si256(reinterpret_cast<const __m256i*>(values.fraction))};
    }

    // Moves every lane on by `kLanes` pixels, carrying from the fraction into the whole part
    // exactly as the 64-bit walk does.
    IMAGESAVER_GATHER_TARGET static void AdvanceLanes(TLanes& lanes, __m256i wholeStep, __m256i fractionStep)
    {
        const __m256i before = lanes.flippedFraction;
        lanes.flippedFraction = _mm256_add_epi32(before, fractionStep);
        const __m256i carried = _mm256_cmpgt_epi32(before, lanes.flippedFraction); // -1 where it wrapped
        lanes.whole = _mm256_sub_epi32(_mm256_add_epi32(lanes.whole, wholeStep), carried);
    }

    // The lanes whose fraction lies within the margin of a rounding tie, as NearTie decides it.
    [[nodiscard]] IMAGESAVER_GATHER_TARGET __m256i NearTieLanes(const TLanes& lanes) const
    {
        const __m256i shifted =
            _mm256_add_epi32(lanes.flippedFraction, _mm256_set1_epi32(static_cast<int32_t>(margin_)));
        const auto threshold = static_cast<int32_t>(2 * margin_ + 1 - 0x80000000u);
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(threshold), shifted);
    }

    // A few rows further down the source lies, near enough, a fixed number of bytes away from
    // where it lies now: one step down a row moves it by (-sin a, cos a).
    [[nodiscard]] int64_t PrefetchDistance(const TRotationFrame& frame) const
    {
        return 3 * ((-kPrefetchRowsAhead * stepY_) >> kFractionBits) +
               static_cast<int64_t>(frame.source.stride) * ((kPrefetchRowsAhead * stepX_) >> kFractionBits);
    }

    // Asks for the source that the row kPrefetchRowsAhead below will read here. A row reads one
    // short piece from each of many source rows, far too many streams for the processor to
    // follow on its own; most source lines are first needed by a row below, so they then arrive
    // in time. The address may lie outside the picture near its edges: a prefetch never faults,
    // and the sum is formed as an integer so that no pointer leaves its object.
    static void PrefetchAhead(const uint8_t* pixels, int64_t offset)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(pixels) + static_cast<uintptr_t>(offset);
        __builtin_prefetch(reinterpret_cast<const void*>(address));
    }

    // Eight pixels per step: their source offsets come from the vector unit, one gather reads
    // them as four bytes each, and two shuffles close the gaps to eight three-byte pixels. A block
    // with a pixel near a rounding tie goes through the scalar walk, which settles it exactly.
    IMAGESAVER_GATHER_TARGET void RotateInBlocks(const TRotationFrame& frame, const TRowWalk& walk, int32_t y,
                                                 TXRun run) const
    {
        const int64_t blockStepX = kLanes * stepX_;
        const int64_t blockStepY = kLanes * stepY_;
        const __m256i wholeStepX = _mm256_set1_epi32(static_cast<int32_t>(blockStepX >> kFractionBits));
        const __m256i fractionStepX = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(blockStepX)));
        const __m256i wholeStepY = _mm256_set1_epi32(static_cast<int32_t>(blockStepY >> kFractionBits));
        const __m256i fractionStepY = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(blockStepY)));
        const auto stride = static_cast<int32_t>(frame.source.stride);
        const __m256i bytesPerStep = _mm256_set1_epi32(3 | (stride << 16));
        // Within each half, the three colour bytes of its four pixels to the front...
        const __m256i dropFourthBytes = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, //
                                                         0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
        // ...and the two halves' twelve bytes side by side.
        const __m256i joinHalves = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
        TLanes u = StartLanes(walk.u + run.first * stepX_, stepX_);
        TLanes v = StartLanes(walk.v + run.first * stepY_, stepY_);
        const auto* pixels = reinterpret_cast<const int*>(frame.source.pixels);
        uint8_t* target = frame.display.Row(y) + 3 * run.first;
        const int64_t aheadBytes = PrefetchDistance(frame);
        for (int64_t x = run.first; x < run.last; x += kLanes, target += 3 * kLanes) {
            const __m256i nearTie = _mm256_or_si256(NearTieLanes(u), NearTieLanes(v));
            if (!_mm256_testz_si256(nearTie, nearTie)) {
                RotatePixels<false>(frame, walk, y, {x, x + kLanes});
            } else {
                const __m256i packed = _mm256_or_si256(u.whole, _mm256_slli_epi32(v.whole, 16));
                const __m256i offsets = _mm256_madd_epi16(packed, bytesPerStep);
                const __m256i gathered = _mm256_i32gather_epi32(pixels, offsets, 1);
                PrefetchAhead(frame.source.pixels, _mm256_cvtsi256_si32(offsets) + aheadBytes);
                const __m256i colours =
                    _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(gathered, dropFourthBytes), joinHalves);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm256_castsi256_si128(colours));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(target + 16), _mm256_extracti128_si256(colours, 1));
            }
            AdvanceLanes(u, wholeStepX, fractionStepX);
            AdvanceLanes(v, wholeStepY, fractionStepY);
        }
    }

    // At the shallow angles late in the transition, where nearly every pixel takes a source,
    // sixteen neighbouring pixels of a row read from a handful of source rows, and within them
    // from one stretch of at most seventeen columns. Reading that stretch of each row whole and
    // picking the pixels out of it with byte permutes costs far less than gathering them one by
    // one. It needs AVX-512's byte permutes, which the processor is asked for once.
    static constexpr int64_t kRowReadLanes = 16;
    // Two source rows go through one permute. Where a block crosses more rows than two permutes
    // serve, its reads are as scattered as the gather's and no cheaper (measured at 1080p and 4K).
    static constexpr int32_t kRowReadRows = 4;

    // GCC 12's AVX-512 intrinsics start the lanes they leave undefined from themselves, which it
    // then reports as maybe uninitialized wherever they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    static bool CanPermute()
    {
        static const bool available = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
        return available;
    }

    // Whether every block of sixteen pixels reads at most four source rows (its last pixel lies
    // below its first by at most the fixed-point step's whole part plus one), and each row's 64
    // bytes can be read whole: the run keeps to the rows above the last, and the row after must
    // hold the part read past a row's end.
    [[nodiscard]] bool SuitsRowReads(const TRotationFrame& frame) const
    {
        constexpr int64_t kReadBytes = 64;
        const int64_t rowsCrossed = ((kRowReadLanes - 1) * stepY_ >> kFractionBits) + 2;
        return rowsCrossed <= kRowReadRows && static_cast<int64_t>(frame.source.stride) >= kReadBytes;
    }

    // One coordinate of sixteen neighbouring pixels: whole pixels and the 32-bit fraction.
    struct TWideLanes {
        __m512i whole;
        __m512i fraction;
    };

    IMAGESAVER_PERMUTE_TARGET static TWideLanes StartWideLanes(int64_t start, int64_t step)
    {
        const TLaneValues<kRowReadLanes> values(start, step, 0);
        return {_mm512_load_si512(values.whole), _mm512_load_si512(values.fraction)};
    }

    // Moves every lane on by sixteen pixels, carrying from the fraction as the 64-bit walk does.
    IMAGESAVER_PERMUTE_TARGET static void AdvanceWideLanes(TWideLanes& lanes, __m512i wholeStep, __m512i fractionStep)
    {
        const __m512i fraction = _mm512_add_epi32(lanes.fraction, fractionStep);
        const __mmask16 carried = _mm512_cmplt_epu32_mask(fraction, lanes.fraction);
        const __m512i whole = _mm512_add_epi32(lanes.whole, wholeStep);
        lanes.whole = _mm512_mask_add_epi32(whole, carried, whole, _mm512_set1_epi32(1));
        lanes.fraction = fraction;
    }

    // The lanes near a rounding tie, as NearTie decides it.
    [[nodiscard]] IMAGESAVER_PERMUTE_TARGET __mmask16 NearTieWideLanes(const TWideLanes& lanes) const
    {
        const __m512i shifted = _mm512_add_epi32(lanes.fraction, _mm512_set1_epi32(static_cast<int32_t>(margin_)));
        return _mm512_cmple_epu32_mask(shifted, _mm512_set1_epi32(static_cast<int32_t>(2 * margin_)));
    }

    IMAGESAVER_PERMUTE_TARGET static int32_t Lane(__m512i lanes, int lane)
    {
        alignas(64) int32_t values[kRowReadLanes];
        _mm512_store_si512(values, lanes);
        return values[lane];
    }

    // 64 bytes of the block's source row `index`. Rows past the block's last are never picked;
    // the last stands in for them, so that nothing is read below the rows the block needs.
    IMAGESAVER_PERMUTE_TARGET static __m512i ReadRow(const uint8_t* first, int32_t index, int32_t lastRow,
                                                     int64_t stride)
    {
        return _mm512_loadu_si512(first + std::min(index, lastRow) * stride);
    }

    // Sixteen pixels per step. Along a row both coordinates only grow (the angle lies between
    // none and a quarter turn), so the block's first pixel has its lowest source row and column
    // and its last the highest. Each pixel is then named by its row and column counted from the
    // first pixel's: per colour byte, a byte index into the 128 bytes of a pair of rows, and which
    // pair. A block with a pixel near a rounding tie goes through the scalar walk.
    IMAGESAVER_PERMUTE_TARGET void RotateByRowReads(const TRotationFrame& frame, const TRowWalk& walk, int32_t y,
                                                    TXRun run) const
    {
        const int64_t blockStepX = kRowReadLanes * stepX_;
        const int64_t blockStepY = kRowReadLanes * stepY_;
        const __m512i wholeStepX = _mm512_set1_epi32(static_cast<int32_t>(blockStepX >> kFractionBits));
        const __m512i fractionStepX = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(blockStepX)));
        const __m512i wholeStepY = _mm512_set1_epi32(static_cast<int32_t>(blockStepY >> kFractionBits));
        const __m512i fractionStepY = _mm512_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(blockStepY)));
        // Output byte j belongs to pixel j / 3: its row's byte index sits in byte 0 of that
        // pixel's lane, its row pair in byte 1; j % 3 is the colour byte added to the index.
        alignas(64) uint8_t indexBytes[64];
        alignas(64) uint8_t pairBytes[64];
        alignas(64) uint8_t colourBytes[64];
        for (int j = 0; j < 64; ++j) {
            const int pixel = std::min(j / 3, static_cast<int>(kRowReadLanes) - 1);
            indexBytes[j] = static_cast<uint8_t>(4 * pixel);
            pairBytes[j] = static_cast<uint8_t>(4 * pixel + 1);
            colourBytes[j] = static_cast<uint8_t>(j < 48 ? j % 3 : 0);
        }
        const __m512i spreadIndex = _mm512_load_si512(indexBytes);
        const __m512i spreadPair = _mm512_load_si512(pairBytes);
        const __m512i colourOffsets = _mm512_load_si512(colourBytes);
        const __m512i three = _mm512_set1_epi32(3);
        const auto stride = static_cast<int64_t>(frame.source.stride);
        TWideLanes u = StartWideLanes(walk.u + run.first * stepX_, stepX_);
        TWideLanes v = StartWideLanes(walk.v + run.first * stepY_, stepY_);
        const uint8_t* pixels = frame.source.pixels;
        uint8_t* target = frame.display.Row(y) + 3 * run.first;
        const int64_t aheadBytes = PrefetchDistance(frame);
        for (int64_t x = run.first; x < run.last; x += kRowReadLanes, target += 3 * kRowReadLanes) {
            const int32_t firstColumn = _mm_cvtsi128_si32(_mm512_castsi512_si128(u.whole));
            const int32_t firstRow = _mm_cvtsi128_si32(_mm512_castsi512_si128(v.whole));
            const __m512i rows = _mm512_sub_epi32(v.whole, _mm512_set1_epi32(firstRow));
            const int32_t lastRow = Lane(rows, kRowReadLanes - 1);
            if (NearTieWideLanes(u) != 0 || NearTieWideLanes(v) != 0) {
                RotatePixels<false>(frame, walk, y, {x, x + kRowReadLanes});
            } else {
                const __m512i columns = _mm512_sub_epi32(u.whole, _mm512_set1_epi32(firstColumn));
                // Byte 0: column * 3, plus 64 for the second row of a pair; byte 1: the pair.
                const __m512i laneIndex =
                    _mm512_or_si512(_mm512_add_epi32(_mm512_mullo_epi32(columns, three),
                                                     _mm512_slli_epi32(_mm512_and_si512(rows, _mm512_set1_epi32(1)), 6)),
                                    _mm512_slli_epi32(_mm512_srli_epi32(rows, 1), 8));
                const __m512i byteIndex = _mm512_add_epi8(_mm512_permutexvar_epi8(spreadIndex, laneIndex), colourOffsets);
                const __m512i bytePair = _mm512_permutexvar_epi8(spreadPair, laneIndex);
                const uint8_t* first = pixels + firstRow * stride + 3 * static_cast<int64_t>(firstColumn);
                PrefetchAhead(pixels, firstRow * stride + 3 * static_cast<int64_t>(firstColumn) + aheadBytes);
                __m512i colours = _mm512_permutex2var_epi8(ReadRow(first, 0, lastRow, stride), byteIndex,
                                                           ReadRow(first, 1, lastRow, stride));
                for (int32_t pair = 1; 2 * pair <= lastRow; ++pair) {
                    const __mmask64 inPair = _mm512_cmpeq_epi8_mask(bytePair, _mm512_set1_epi8(static_cast<char>(pair)));
                    colours = _mm512_mask_mov_epi8(colours, inPair,
                                                   _mm512_permutex2var_epi8(ReadRow(first, 2 * pair, lastRow, stride),
                                                                            byteIndex,
                                                                            ReadRow(first, 2 * pair + 1, lastRow, stride)));
                }
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), _mm512_castsi512_si256(colours));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 32), _mm512_extracti32x4_epi32(colours, 2));
            }
            AdvanceWideLanes(u, wholeStepX, fractionStepX);
            AdvanceWideLanes(v, wholeStepY, fractionStepY);
        }
    }
#pragma GCC diagnostic pop
#endif

    template <bool kMayFallOutside>
    void RotatePixels(const TRotationFrame& frame, const TRowWalk& walk, int32_t y, TXRun run) const
    {
        const TSourceView source = frame.source;
        const int64_t stepX = stepX_;
        const int64_t stepY = stepY_;
        const uint32_t margin = margin_;
        uint8_t* target = frame.display.Row(y);
        int64_t u = walk.u + run.first * stepX;
        int64_t v = walk.v + run.first * stepY;
        for (int64_t x = run.first; x < run.last; ++x, u += stepX, v += stepY) {
            // Near a tie the exact formula may round either way, even out of the picture.
            if (NearTie(u, margin) || NearTie(v, margin))
                source.CopyIfInside(target + 3 * x, turn_.ExactSource(x, y));
            else if constexpr (kMayFallOutside)
                source.CopyIfInside(target + 3 * x, {WholePixel(u), WholePixel(v)});
            else
                source.Copy(target + 3 * x, {WholePixel(u), WholePixel(v)});
        }
    }

    TTurn turn_;
    int64_t stepX_;
    int64_t stepY_;
    uint32_t margin_;
};

// At steep angles neighbouring pixels of a row read from different source rows; walking the
// frame in tiles keeps the source rows one tile reads few enough to stay in the caches. At
// shallow angles, where the frame spends most of its time, long tile rows are what matters: the
// display is written in long runs, and a source line is read again by the next few rows while it
// is still cached. Measured on full HD and 4K frames, these sizes serve both.
constexpr int32_t kTileRows = 16;
constexpr int64_t kTileColumns = 512;

void RotateInFixedPoint(const TRotationFrame& frame, const TTurn& turn)
{
    const TFixedPointTurn fixed(turn, frame.Width());
    std::array<TRowWalk, kTileRows> walks{};
    for (int32_t top = 0; top < frame.Height(); top += kTileRows) {
        const int32_t rows = std::min(kTileRows, frame.Height() - top);
        for (int32_t i = 0; i < rows; ++i)
            walks[i] = fixed.WalkRow(frame, top + i);
        for (int64_t left = 0; left < frame.Width(); left += kTileColumns) {
            for (int32_t i = 0; i < rows; ++i) {
                const TXRun run{std::max(walks[i].reach.first, left),
                                std::min(walks[i].reach.last, left + kTileColumns)};
                fixed.RotateRun(frame, walks[i], top + i, run);
            }
        }
    }
}

// Which side of the picture a pivot coordinate lies on: one pixel before the first row or
// column, or just past the last.
enum class TPivotSide { Before, After };

int32_t PivotCoordinate(TPivotSide side, int32_t size)
{
    return side == TPivotSide::Before ? -1 : size;
}

struct TRotationStyle {
    int style;
    TPivotSide horizontal;
    TPivotSide vertical;
};

constexpr TRotationStyle kRotationStyles[] = {
    {119, TPivotSide::Before, TPivotSide::Before}, // about the top-left corner
    {120, TPivotSide::Before, TPivotSide::After},  // about the bottom-left corner
    {121, TPivotSide::After, TPivotSide::Before},  // about the top-right corner
    {122, TPivotSide::After, TPivotSide::After},   // about the bottom-right corner
};

// A quarter turn at Progress 0, none at 100.
long double RotationAngle(int32_t P)
{
    return (100 - P) * std::numbers::pi_v<long double> / 200;
}

} // namespace

void RotateFrame(gfx::Bitmap& display, const gfx::Bitmap& newFrame, int32_t cx, int32_t cy, long double a)
{
    const TSourceView source{newFrame.Data(), static_cast<size_t>(newFrame.Stride()),
                             std::min(display.Width(), newFrame.Width()),
                             std::min(display.Height(), newFrame.Height())};
    const TRotationFrame frame{display, source};
    const TTurn turn{cx, cy, std::cos(a), std::sin(a)};
    if (FitsFixedPoint(frame, turn))
        RotateInFixedPoint(frame, turn);
    else
        RotateExactly(frame, turn);
}

void AddRotationStyles(TStyleRegistry& registry)
{
    for (const TRotationStyle& row : kRotationStyles) {
        registry.Add(row.style, TPixelRecipe{.draw = [row](gfx::Bitmap& display, const gfx::Bitmap&,
                                                           const gfx::Bitmap& newFrame, const TFrameQuantities& q) {
                         RotateFrame(display, newFrame, PivotCoordinate(row.horizontal, q.W),
                                     PivotCoordinate(row.vertical, q.H), RotationAngle(q.P));
                     }});
    }
}
