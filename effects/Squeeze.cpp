// Squeeze: the whole of NewFrame is scaled into a rectangle that grows from an edge, a corner or
// the centre.
#include "effects/StyleFamilies.h"

namespace {

constexpr TAxisStyle<TAnchor> kSqueezeStyles[] = {
    {1, TAnchor::End, TAnchor::Whole},     // from the right edge
    {2, TAnchor::Start, TAnchor::Whole},   // from the left edge
    {10, TAnchor::Centre, TAnchor::Whole}, // from the vertical centre line
    {18, TAnchor::Whole, TAnchor::End},    // from the bottom edge
    {19, TAnchor::Whole, TAnchor::Start},  // from the top edge
    {27, TAnchor::Whole, TAnchor::Centre}, // from the horizontal centre line
    {35, TAnchor::End, TAnchor::End},      // from the bottom-right corner
    {36, TAnchor::End, TAnchor::Start},    // from the top-right corner
    {37, TAnchor::Start, TAnchor::Start},  // from the top-left corner
    {38, TAnchor::Start, TAnchor::End},    // from the bottom-left corner
    {52, TAnchor::Centre, TAnchor::Centre}, // from the centre
};

TSpanPair Squeezed(TAnchor anchor, const TAxis& axis)
{
    return {GrowingSpan(anchor, axis), {0, axis.size}};
}

} // namespace

void AddSqueezeStyles(TStyleRegistry& registry)
{
    AddAxisStyles<TAnchor>(registry, kSqueezeStyles, Squeezed);
}
