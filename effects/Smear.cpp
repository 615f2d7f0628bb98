// Smear: a wipe from one edge, while all of the picture not yet wiped shows the strip of NewFrame
// just beyond the wipe's edge, a twentieth of the picture deep, stretched across the rest. The old
// picture is hidden from the first frame on.
#include "effects/StyleFamilies.h"

namespace {

constexpr TEdgeStyle kSmearStyles[] = {
    {16, TOrientation::Horizontal, TEdge::Start}, // wipe from the left
    {17, TOrientation::Horizontal, TEdge::End},   // wipe from the right
    {33, TOrientation::Vertical, TEdge::Start},   // wipe from the top
    {34, TOrientation::Vertical, TEdge::End},     // wipe from the bottom
};

// The rest of the axis beyond the wipe, filled from the strip next to the wipe's edge. Near the
// end of the transition the strip reaches past the picture; the scaled copy clips a source to
// NewFrame, so only the strip's part inside the picture is stretched over the rest.
TSpanPair SmearedRest(TEdge from, const TAxis& axis)
{
    const int32_t depth = axis.size / 20;
    if (from == TEdge::Start) {
        const int32_t edge = axis.extent;
        return {{edge, axis.size}, {edge, edge + depth}};
    }
    const int32_t edge = axis.size - axis.extent;
    return {{0, edge}, {edge - depth, edge}};
}

} // namespace

void AddSmearStyles(TStyleRegistry& registry)
{
    for (const TEdgeStyle& row : kSmearStyles) {
        registry.Add(row.style, TPieceRecipe([row](const TFrameQuantities& q) {
                         const TAxis axis = AxisAlong(row.orientation, q);
                         const TSpanPair wipe = InPlace(SpanFromEdge(row.from, axis));
                         return TPieceList{PieceAlong(row.orientation, wipe, q),
                                           PieceAlong(row.orientation, SmearedRest(row.from, axis), q)};
                     }));
    }
}
