// Slide: NewFrame at full size moves in over the old picture; the part outside the picture is
// clipped by the copy.
#include "effects/StyleFamilies.h"

namespace {

// The side of the picture NewFrame comes in from, along one axis.
enum class TSlideFrom {
    Nowhere, // does not move along this axis
    Start,   // from the left or top
    End,     // from the right or bottom
};

constexpr TAxisStyle<TSlideFrom> kSlideStyles[] = {
    {3, TSlideFrom::End, TSlideFrom::Nowhere},   // from the right
    {4, TSlideFrom::Start, TSlideFrom::Nowhere}, // from the left
    {20, TSlideFrom::Nowhere, TSlideFrom::End},  // from the bottom
    {21, TSlideFrom::Nowhere, TSlideFrom::Start}, // from the top
    {39, TSlideFrom::End, TSlideFrom::End},      // from the bottom-right
    {40, TSlideFrom::End, TSlideFrom::Start},    // from the top-right
    {41, TSlideFrom::Start, TSlideFrom::Start},  // from the top-left
    {42, TSlideFrom::Start, TSlideFrom::End},    // from the bottom-left
};

// A full-size span whose leading edge has come `extent` into the picture.
TSpanPair Slid(TSlideFrom from, const TAxis& axis)
{
    const int32_t size = axis.size;
    const int32_t extent = axis.extent;
    const TSpan whole{0, size};
    switch (from) {
    case TSlideFrom::Nowhere:
        return {whole, whole};
    case TSlideFrom::Start:
        return {{extent - size, extent}, whole};
    case TSlideFrom::End:
        return {{size - extent, 2 * size - extent}, whole};
    }
    return {whole, whole};
}

} // namespace

void AddSlideStyles(TStyleRegistry& registry)
{
    AddAxisStyles<TSlideFrom>(registry, kSlideStyles, Slid);
}
