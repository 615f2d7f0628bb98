// Fold: a wipe from one edge with a strip just ahead of its edge that shows the next strip of
// NewFrame mirrored, as if that strip were turned over. The fold is drawn first, the wipe last.
#include "effects/StyleFamilies.h"

namespace {

constexpr TEdgeStyle kFoldStyles[] = {
    {14, TOrientation::Horizontal, TEdge::Start}, // wipe from the left
    {15, TOrientation::Horizontal, TEdge::End},   // wipe from the right
    {31, TOrientation::Vertical, TEdge::Start},   // wipe from the top
    {32, TOrientation::Vertical, TEdge::End},     // wipe from the bottom
};

// The fold grows with the wipe at the start, stays a tenth of the axis wide in the middle, and
// shrinks to nothing as the wipe reaches the far edge.
int32_t FoldWidth(const TAxis& axis)
{
    const int32_t fifth = axis.size / 5;
    if (axis.extent < fifth)
        return axis.HalfExtent();
    if (axis.extent + fifth > axis.size)
        return (axis.size - axis.extent) / 2;
    return axis.size / 10;
}

// The fold strip and the strip of NewFrame it shows turned over.
TSpanPair FoldStrip(TEdge from, const TAxis& axis)
{
    const int32_t fold = FoldWidth(axis);
    if (from == TEdge::Start) {
        const int32_t edge = axis.extent;
        return {{edge, edge + fold}, {edge + fold, edge + 2 * fold}};
    }
    const int32_t edge = axis.size - axis.extent;
    return {{edge - fold, edge}, {edge - 2 * fold, edge - fold}};
}

TPiece FoldPiece(const TEdgeStyle& row, const TFrameQuantities& q)
{
    TPiece fold = PieceAlong(row.orientation, FoldStrip(row.from, AxisAlong(row.orientation, q)), q);
    fold.mirrorLeftRight = row.orientation == TOrientation::Horizontal;
    fold.mirrorTopBottom = row.orientation == TOrientation::Vertical;
    return fold;
}

TPiece WipePiece(const TEdgeStyle& row, const TFrameQuantities& q)
{
    return PieceAlong(row.orientation, InPlace(SpanFromEdge(row.from, AxisAlong(row.orientation, q))), q);
}

} // namespace

void AddFoldStyles(TStyleRegistry& registry)
{
    for (const TEdgeStyle& row : kFoldStyles) {
        registry.Add(row.style, TPieceRecipe([row](const TFrameQuantities& q) {
                         return TPieceList{FoldPiece(row, q), WipePiece(row, q)};
                     }));
    }
}
