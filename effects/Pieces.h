#pragma once

#include "effects/FrameQuantities.h"
#include "platform/gfx/Rect.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

// The vocabulary of the rectangle-copy styles. A style shows NewFrame in one to four pieces; a
// piece copies a source rectangle of NewFrame onto a destination rectangle of the display,
// scaling when the two differ. The styles are written one axis at a time: along each axis a piece
// has a destination span and a source span, and the two axes together make its rectangles.

// The half-open interval lo <= v < hi along one axis.
struct TSpan {
    int32_t lo = 0;
    int32_t hi = 0;
};

// One axis of a piece: where it lands on the display and where it is read from NewFrame.
struct TSpanPair {
    TSpan dest;
    TSpan source;
};

// One axis of the picture at the current Progress: its size (W or H) and the transition's extent
// along it (X or Y).
struct TAxis {
    int32_t size = 0;
    int32_t extent = 0;

    [[nodiscard]] int32_t HalfSize() const { return size / 2; }
    [[nodiscard]] int32_t HalfExtent() const { return extent / 2; }
};

[[nodiscard]] inline TAxis HorizontalAxis(const TFrameQuantities& q) { return {q.W, q.X}; }
[[nodiscard]] inline TAxis VerticalAxis(const TFrameQuantities& q) { return {q.H, q.Y}; }

// A span read from the same place it is shown, so nothing is scaled or moved.
[[nodiscard]] inline TSpanPair InPlace(TSpan span) { return {span, span}; }
[[nodiscard]] inline TSpanPair WholeAxis(const TAxis& axis) { return InPlace({0, axis.size}); }

// Where a growing span is anchored on its axis.
enum class TAnchor {
    Whole,  // does not grow: the whole axis
    Start,  // the left or top edge
    End,    // the right or bottom edge
    Centre, // the centre line
};

// The span of length `extent` anchored as asked; a centred span splits the rest with div 2.
[[nodiscard]] TSpan GrowingSpan(TAnchor anchor, const TAxis& axis);

// The edge a one-sided wipe starts from.
enum class TEdge {
    Start, // the left or top edge
    End,   // the right or bottom edge
};

enum class TOrientation {
    Horizontal, // the transition moves along x; pieces span the full height
    Vertical,   // the transition moves along y; pieces span the full width
};

// A style that sweeps in from one edge: the folds and the smears.
struct TEdgeStyle {
    int style;
    TOrientation orientation;
    TEdge from;
};

[[nodiscard]] inline TAxis AxisAlong(TOrientation orientation, const TFrameQuantities& q)
{
    return orientation == TOrientation::Horizontal ? HorizontalAxis(q) : VerticalAxis(q);
}

// The span of length `extent` that grows from the given edge.
[[nodiscard]] TSpan SpanFromEdge(TEdge edge, const TAxis& axis);

struct TPiece {
    gfx::Rect dest;
    gfx::Rect source;
    bool mirrorLeftRight = false;
    bool mirrorTopBottom = false;
};

[[nodiscard]] TPiece PieceFrom(const TSpanPair& horizontal, const TSpanPair& vertical);
// A piece that moves along one axis and covers the whole of the other.
[[nodiscard]] TPiece PieceAlong(TOrientation orientation, const TSpanPair& along,
                                const TFrameQuantities& q);

// The pieces of one frame in drawing order; the last one is left for the common tail. Holds at
// most four, so a frame never allocates for them.
class TPieceList {
public:
    static constexpr size_t kCapacity = 4;

    TPieceList(std::initializer_list<TPiece> pieces)
    {
        assert(pieces.size() >= 1 && pieces.size() <= kCapacity);
        for (const TPiece& piece : pieces)
            pieces_[count_++] = piece;
    }

    [[nodiscard]] size_t Size() const { return count_; }
    [[nodiscard]] const TPiece& operator[](size_t i) const { return pieces_[i]; }
    [[nodiscard]] const TPiece& Last() const { return pieces_[count_ - 1]; }

private:
    std::array<TPiece, kCapacity> pieces_{};
    size_t count_ = 0;
};
