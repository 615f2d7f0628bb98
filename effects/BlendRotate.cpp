// Cross-fade and corner rotations: the pixel-mode styles, which rewrite every pixel of the display
// in every frame. Both keep to exact integer results while staying close to the cost of a plain
// copy: the blend divides by 100 with a multiply and a shift that vectorise, and the rotation
// walks each row in fixed point, going back to the extended-precision formula only where a
// coordinate comes close enough to a rounding tie that fixed point could round it differently.
#include "effects/PixelFamilies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// ---- Cross-fade ------------------------------------------------------------------------------

// x div 100 for every x up to 255 * 100, the largest product a blend term can have. 5243 / 2^19
// is 1/100 rounded up; its excess times 25500 stays below 1/100, so no quotient comes out one too
// high. Written as a 16-bit high multiply and a shift, which vectorises on every common target.
constexpr uint16_t DivideBy100(uint16_t x)
{
    return static_cast<uint16_t>(static_cast<uint16_t>((static_cast<uint32_t>(x) * 5243u) >> 16) >> 3);
}

constexpr bool DivisionIsExactForEveryBlendTerm()
{
    for (uint32_t x = 0; x <= 255 * 100; ++x) {
        if (DivideBy100(static_cast<uint16_t>(x)) != x / 100)
            return false;
    }
    return true;
}
static_assert(DivisionIsExactForEveryBlendTerm());

// Both terms are truncated on their own, so the sum never passes 255.
uint8_t BlendByte(uint8_t oldByte, uint8_t newByte, uint16_t keep, uint16_t take)
{
    return static_cast<uint8_t>(DivideBy100(static_cast<uint16_t>(oldByte * keep)) +
                                DivideBy100(static_cast<uint16_t>(newByte * take)));
}

void BlendRow(uint8_t* display, const uint8_t* incoming, size_t count, uint16_t keep, uint16_t take)
{
    // Working on fixed-size copies of the two rows' bytes tells the compiler that they do not
    // overlap and how long the loop is, which is what it needs to vectorise at every level.
    constexpr size_t kBlock = 32;
    size_t i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        uint8_t oldBytes[kBlock];
        uint8_t newBytes[kBlock];
        std::memcpy(oldBytes, display + i, kBlock);
        std::memcpy(newBytes, incoming + i, kBlock);
        for (size_t j = 0; j < kBlock; ++j)
            oldBytes[j] = BlendByte(oldBytes[j], newBytes[j], keep, take);
        std::memcpy(display + i, oldBytes, kBlock);
    }
    for (; i < count; ++i)
        display[i] = BlendByte(display[i], incoming[i], keep, take);
}

// ---- Rotation --------------------------------------------------------------------------------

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

int64_t ToFixed(long double value)
{
    return std::llround(std::ldexp(value, kFractionBits));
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

int64_t FloorDiv(int64_t numerator, int64_t denominator)
{
    const int64_t quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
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
    const int64_t first = -FloorDiv(start - lowerBound, step);
    const int64_t last = FloorDiv(upperBound - start, step) + 1;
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
        RotatePixels<false>(frame, walk, y, inside);
        RotatePixels<true>(frame, walk, y, {inside.last, run.last});
    }

private:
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
// frame in tiles keeps the source rows one tile reads few enough to stay in the caches.
constexpr int32_t kTileRows = 32;
constexpr int64_t kTileColumns = 128;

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

void BlendFrames(gfx::Bitmap& display, const gfx::Bitmap& newFrame, int32_t P)
{
    const auto take = static_cast<uint16_t>(std::clamp(P, 0, 100));
    const auto keep = static_cast<uint16_t>(100 - take);
    const int32_t width = std::min(display.Width(), newFrame.Width());
    const int32_t height = std::min(display.Height(), newFrame.Height());
    const auto rowBytes = static_cast<size_t>(width) * gfx::Bitmap::kBytesPerPixel;
    for (int32_t y = 0; y < height; ++y)
        BlendRow(display.Row(y), newFrame.Row(y), rowBytes, keep, take);
}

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

void AddBlendRotateStyles(TStyleRegistry& registry)
{
    registry.Add(118, TPixelRecipe([](gfx::Bitmap& display, const gfx::Bitmap& newFrame,
                                      const TFrameQuantities& q) { BlendFrames(display, newFrame, q.P); }));
    for (const TRotationStyle& row : kRotationStyles) {
        registry.Add(row.style, TPixelRecipe([row](gfx::Bitmap& display, const gfx::Bitmap& newFrame,
                                                   const TFrameQuantities& q) {
                         RotateFrame(display, newFrame, PivotCoordinate(row.horizontal, q.W),
                                     PivotCoordinate(row.vertical, q.H), RotationAngle(q.P));
                     }));
    }
}
