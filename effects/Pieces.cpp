/*
 * Builds the spans and rectangles of the rectangle-copy styles: GrowingSpan places an extent on
 * one axis, SpanFromEdge narrows it to an edge, and PieceFrom or PieceAlong pairs two axes into a
 * piece's destination and source.
 */
#include "effects/Pieces.h"

TSpan GrowingSpan(TAnchor anchor, const TAxis& axis)
{
    const int32_t size = axis.size;
    const int32_t extent = axis.extent;
    switch (anchor) {
    case TAnchor::Whole:
        return {0, size};
    case TAnchor::Start:
        return {0, extent};
    case TAnchor::End:
        return {size - extent, size};
    case TAnchor::Centre:
        // Size 100, extent 31 gives 69 div 2 = 34 to 131 div 2 = 65, length 31.
        return {(size - extent) / 2, (size + extent) / 2};
    }
    return {0, size};
}

TSpan SpanFromEdge(TEdge edge, const TAxis& axis)
{
    return GrowingSpan(edge == TEdge::Start ? TAnchor::Start : TAnchor::End, axis);
}

TPiece PieceFrom(const TSpanPair& horizontal, const TSpanPair& vertical)
{
    TPiece piece;
    // The horizontal span gives left and right, the vertical one top and bottom, matching
    // gfx::Rect's order.
    piece.dest = {horizontal.dest.lo, vertical.dest.lo, horizontal.dest.hi, vertical.dest.hi};
    piece.source = {horizontal.source.lo, vertical.source.lo, horizontal.source.hi, vertical.source.hi};
    return piece;
}

TPiece PieceAlong(TOrientation orientation, const TSpanPair& along, const TFrameQuantities& q)
{
    if (orientation == TOrientation::Horizontal)
        return PieceFrom(along, WholeAxis(VerticalAxis(q)));
    return PieceFrom(WholeAxis(HorizontalAxis(q)), along);
}
