// Split: two pieces close in from opposite edges. Each half is one pixel wider than half the
// extent, so the halves overlap at the centre and no gap shows there.
#include "effects/StyleFamilies.h"

namespace {

enum class TSplitKind {
    Wipe,    // each half of NewFrame is shown in place
    Squeeze, // each half of NewFrame is scaled into its growing piece
};

struct TSplitStyle {
    int style;
    TOrientation orientation;
    TSplitKind kind;
};

constexpr TSplitStyle kSplitStyles[] = {
    {12, TOrientation::Horizontal, TSplitKind::Wipe},    // wipe from the left and right edges
    {13, TOrientation::Horizontal, TSplitKind::Squeeze}, // halves squeezed in from the sides
    {29, TOrientation::Vertical, TSplitKind::Wipe},      // wipe from the top and bottom edges
    {30, TOrientation::Vertical, TSplitKind::Squeeze},   // halves squeezed in from top and bottom
};

TSpanPair NearHalf(TSplitKind kind, const TAxis& axis)
{
    const TSpan dest{0, axis.HalfExtent() + 1};
    if (kind == TSplitKind::Wipe)
        return InPlace(dest);
    return {dest, {0, axis.HalfSize() + 1}};
}

TSpanPair FarHalf(TSplitKind kind, const TAxis& axis)
{
    const TSpan dest{axis.size - axis.HalfExtent() - 1, axis.size};
    if (kind == TSplitKind::Wipe)
        return InPlace(dest);
    return {dest, {axis.HalfSize(), axis.size}};
}

} // namespace

void AddSplitStyles(TStyleRegistry& registry)
{
    for (const TSplitStyle& row : kSplitStyles) {
        registry.Add(row.style, TPieceRecipe([row](const TFrameQuantities& q) {
                         const TAxis axis = AxisAlong(row.orientation, q);
                         return TPieceList{PieceAlong(row.orientation, NearHalf(row.kind, axis), q),
                                           PieceAlong(row.orientation, FarHalf(row.kind, axis), q)};
                     }));
    }
}
