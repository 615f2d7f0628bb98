// Four pieces: NewFrame arrives in four rectangles at once, from the edges, from the corners, as
// squeezed quarters or as quarters sliding in like a pinwheel. The pieces are drawn in the order
// of the table; a later piece overwrites an earlier one where they overlap.
#include "effects/StyleFamilies.h"

#include <array>

namespace {

// What one piece does along one axis. "Near" is the left or top side, "far" the right or bottom
// side; h is half the extent, hs half the size. The pieces differ by a pixel or two from an even
// split; those offsets are part of each style's look and are kept exactly.
enum class TQuarterSpan {
    Whole,           // (0, size) in place
    NearHalf,        // (0, h) in place
    FarHalf,         // (size - h, size) in place
    NearCorner,      // (0, h + 1) in place
    FarCorner,       // (size - h - 1, size) in place
    NearSqueezed,    // (0, hs + 1) of NewFrame scaled onto (0, h + 1)
    FarSqueezed,     // (hs + 1, size) scaled onto (size - h, size)
    NearSlidingIn,   // (0, hs + 1) moving in from before the near edge
    FarSlidingIn,    // (hs + 1, size) moving in from beyond the far edge
    NearHalfInPlace, // (0, hs + 1) in place
    FarHalfInPlace,  // (hs - 1, size) in place
};

TSpanPair QuarterSpans(TQuarterSpan kind, const TAxis& axis)
{
    const int32_t size = axis.size;
    const int32_t h = axis.HalfExtent();
    const int32_t hs = axis.HalfSize();
    switch (kind) {
    case TQuarterSpan::Whole:
        return InPlace({0, size});
    case TQuarterSpan::NearHalf:
        return InPlace({0, h});
    case TQuarterSpan::FarHalf:
        return InPlace({size - h, size});
    case TQuarterSpan::NearCorner:
        return InPlace({0, h + 1});
    case TQuarterSpan::FarCorner:
        return InPlace({size - h - 1, size});
    case TQuarterSpan::NearSqueezed:
        return {{0, h + 1}, {0, hs + 1}};
    case TQuarterSpan::FarSqueezed:
        return {{size - h, size}, {hs + 1, size}};
    case TQuarterSpan::NearSlidingIn:
        return {{(axis.extent - size) / 2, h + 1}, {0, hs + 1}};
    case TQuarterSpan::FarSlidingIn:
        return {{size - h, size + (size - axis.extent) / 2}, {hs + 1, size}};
    case TQuarterSpan::NearHalfInPlace:
        return InPlace({0, hs + 1});
    case TQuarterSpan::FarHalfInPlace:
        return InPlace({hs - 1, size});
    }
    return InPlace({0, size});
}

struct TQuarterPiece {
    TQuarterSpan horizontal;
    TQuarterSpan vertical;
};

struct TFourPieceStyle {
    int style;
    std::array<TQuarterPiece, 4> pieces;
};

using enum TQuarterSpan;

constexpr TFourPieceStyle kFourPieceStyles[] = {
    // Wipe from all four edges toward the centre.
    {54, {{{Whole, NearHalf}, {Whole, FarHalf}, {NearHalf, Whole}, {FarHalf, Whole}}}},
    // Wipe from the four corners: top-left, bottom-left, bottom-right, top-right.
    {55,
     {{{NearCorner, NearCorner}, {NearCorner, FarCorner}, {FarCorner, FarCorner}, {FarCorner, NearCorner}}}},
    // The four quarters of NewFrame squeezed in at the four corners, in the same order.
    {56,
     {{{NearSqueezed, NearSqueezed},
       {NearSqueezed, FarSqueezed},
       {FarSqueezed, FarSqueezed},
       {FarSqueezed, NearSqueezed}}}},
    // Pinwheel: top-left from the left, top-right from the top, bottom-right from the right,
    // bottom-left from the bottom.
    {57,
     {{{NearSlidingIn, NearHalfInPlace},
       {FarHalfInPlace, NearSlidingIn},
       {FarSlidingIn, FarHalfInPlace},
       {NearHalfInPlace, FarSlidingIn}}}},
};

TPiece QuarterPiece(const TQuarterPiece& piece, const TFrameQuantities& q)
{
    return PieceFrom(QuarterSpans(piece.horizontal, HorizontalAxis(q)),
                     QuarterSpans(piece.vertical, VerticalAxis(q)));
}

} // namespace

void AddFourPieceStyles(TStyleRegistry& registry)
{
    for (const TFourPieceStyle& row : kFourPieceStyles) {
        registry.Add(row.style, TPieceRecipe([row](const TFrameQuantities& q) {
                         const auto& p = row.pieces;
                         return TPieceList{QuarterPiece(p[0], q), QuarterPiece(p[1], q),
                                           QuarterPiece(p[2], q), QuarterPiece(p[3], q)};
                     }));
    }
}
