// Wipe: NewFrame stays in place and a growing window shows it; nothing is scaled.
#include "effects/StyleFamilies.h"

namespace {

constexpr TAxisStyle<TAnchor> kWipeStyles[] = {
    {5, TAnchor::Start, TAnchor::Whole},   // opens from the left edge
    {6, TAnchor::End, TAnchor::Whole},     // from the right edge
    {11, TAnchor::Centre, TAnchor::Whole}, // from the vertical centre line
    {22, TAnchor::Whole, TAnchor::Start},  // from the top edge
    {23, TAnchor::Whole, TAnchor::End},    // from the bottom edge
    {28, TAnchor::Whole, TAnchor::Centre}, // from the horizontal centre line
    {43, TAnchor::Start, TAnchor::Start},  // from the top-left corner
    {44, TAnchor::Start, TAnchor::End},    // from the bottom-left corner
    {45, TAnchor::End, TAnchor::End},      // from the bottom-right corner
    {46, TAnchor::End, TAnchor::Start},    // from the top-right corner
    {53, TAnchor::Centre, TAnchor::Centre}, // from the centre
};

TSpanPair Wiped(TAnchor anchor, const TAxis& axis)
{
    return InPlace(GrowingSpan(anchor, axis));
}

} // namespace

void AddWipeStyles(TStyleRegistry& registry)
{
    AddAxisStyles<TAnchor>(registry, kWipeStyles, Wiped);
}
