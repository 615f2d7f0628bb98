// Magnify: a growing part of NewFrame, anchored at an edge, a corner or the centre, is enlarged
// onto a rectangle that reaches beyond the picture; the enlargement falls to 1 at Progress 100.
#include "effects/StyleFamilies.h"

namespace {

constexpr TAxisStyle<TAnchor> kMagnifyStyles[] = {
    {7, TAnchor::Start, TAnchor::Whole},   // anchored at the left edge
    {8, TAnchor::End, TAnchor::Whole},     // the right edge
    {9, TAnchor::Centre, TAnchor::Whole},  // the vertical centre line
    {24, TAnchor::Whole, TAnchor::Start},  // the top edge
    {25, TAnchor::Whole, TAnchor::End},    // the bottom edge
    {26, TAnchor::Whole, TAnchor::Centre}, // the horizontal centre line
    {47, TAnchor::Start, TAnchor::Start},  // the top-left corner
    {48, TAnchor::Start, TAnchor::End},    // the bottom-left corner
    {49, TAnchor::End, TAnchor::End},      // the bottom-right corner
    {50, TAnchor::End, TAnchor::Start},    // the top-right corner
    {51, TAnchor::Centre, TAnchor::Centre}, // the centre
};

// The source is the growing span; the destination keeps the anchored side in place and pushes the
// other side(s) out by the part of the axis the source does not cover yet.
TSpanPair Magnified(TAnchor anchor, const TAxis& axis)
{
    const int32_t size = axis.size;
    const int32_t extent = axis.extent;
    const TSpan source = GrowingSpan(anchor, axis);
    switch (anchor) {
    case TAnchor::Whole:
        return {source, source};
    case TAnchor::Start:
        return {{0, 2 * size - extent}, source};
    case TAnchor::End:
        return {{extent - size, size}, source};
    case TAnchor::Centre:
        return {{extent - size, 2 * size - extent}, source};
    }
    return {source, source};
}

} // namespace

void AddMagnifyStyles(TStyleRegistry& registry)
{
    AddAxisStyles<TAnchor>(registry, kMagnifyStyles, Magnified);
}
