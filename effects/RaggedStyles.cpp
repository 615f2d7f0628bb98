// Ragged, crumbling and block styles: regions drawn afresh from random numbers in every frame, so
// their edges shimmer while they move. Each routine lists its rectangles and unites them in one
// pass; the random numbers are drawn in exactly the order the rectangles are listed, so a seeded
// run gives the same frames every time.
#include "effects/RegionFamilies.h"

#include "platform/gfx/Random.h"

#include <algorithm>
#include <span>
#include <vector>

namespace {

using gfx::Rect;

// One part of a wipe seen along its own axis. The part moves along `length` (W for the
// horizontal part) and is cut into strips across `breadth` (H for the horizontal part); `extent`
// is how far it has come. Writing the routines once in these terms serves both parts.
struct TWipeAxis {
    bool horizontal;
    int32_t length;
    int32_t breadth;
    int32_t extent;

    // The rectangle lo..hi along the wipe and from..to across it.
    [[nodiscard]] Rect Span(int32_t lo, int32_t hi, int32_t from, int32_t to) const
    {
        return horizontal ? Rect{lo, from, hi, to} : Rect{from, lo, to, hi};
    }
};

TWipeAxis HorizontalPart(int32_t hExt, int32_t W, int32_t H)
{
    return {true, W, H, hExt};
}

TWipeAxis VerticalPart(int32_t vExt, int32_t W, int32_t H)
{
    return {false, H, W, vExt};
}

// Two fresh draws, so the jitter clusters around 0 and lies in -(range - 1) .. range - 1.
int32_t Jitter(int32_t range)
{
    const int32_t first = gfx::Random(range);
    return first - gfx::Random(range);
}

void ListRaggedStrips(const TWipeAxis& axis, TWipeMode mode, std::vector<Rect>& rects)
{
    if (mode == TWipeMode::None)
        return;
    const int32_t n = axis.length;
    const int32_t ext = axis.extent;
    const int32_t half = n / 2;
    // Once the wipe has arrived the jitter stops, so the last frame's edge is straight.
    const int32_t range = ext < n ? n / 7 : 0;
    // Strips overlap by the remainder so that the last one reaches the far side.
    const int32_t overlap = axis.breadth % 5;
    for (int32_t from = 0; from < axis.breadth; from += 5) {
        const int32_t to = from + 5 + overlap;
        switch (mode) {
        case TWipeMode::FromEnd:
            rects.push_back(axis.Span(n - ext + Jitter(range), n, from, to));
            break;
        case TWipeMode::FromStart:
            rects.push_back(axis.Span(0, ext + Jitter(range), from, to));
            break;
        case TWipeMode::OutFromCentre:
            rects.push_back(axis.Span((n - ext + Jitter(range)) / 2, half, from, to));
            rects.push_back(axis.Span(half, (n + ext + Jitter(range)) / 2, from, to));
            break;
        case TWipeMode::InFromBothEnds:
            rects.push_back(axis.Span(n - (ext + Jitter(range)) / 2, n, from, to));
            rects.push_back(axis.Span(0, (ext + Jitter(range)) / 2, from, to));
            break;
        case TWipeMode::None:
            break;
        }
    }
}

void ListCrumbleRows(const TWipeAxis& axis, TWipeMode mode, std::vector<Rect>& rects)
{
    if (mode == TWipeMode::None)
        return;
    const int32_t n = axis.length;
    const int32_t ext = axis.extent;
    const int32_t zone = ext < n ? n / 10 : 0;
    const int32_t size = std::max(zone / 20, 2);
    const int32_t count = zone / size;
    // Beyond three quarters of the zone the particles grow twice as rare.
    const int32_t nearLimit = ((3 * zone) / size) / 4;
    const bool fromEnd = mode == TWipeMode::FromEnd;
    // Rows are `size` deep and start every half size, so each overlaps the next by half.
    for (int32_t from = 0; from < axis.breadth; from += size / 2) {
        const int32_t to = from + size;
        rects.push_back(fromEnd ? axis.Span(n - ext, n, from, to) : axis.Span(0, ext, from, to));
        for (int32_t k = count; k >= 1; --k) {
            const int32_t draw = gfx::Random(k);
            const bool taken = k <= nearLimit ? draw <= 1 : draw == 0;
            if (!taken)
                continue;
            // Particle k lies k particles ahead of the edge.
            const int32_t lo = fromEnd ? n - ext - k * size : ext + (k - 1) * size;
            rects.push_back(axis.Span(lo, lo + size, from, to));
        }
    }
}

using TPartLister = void (*)(const TWipeAxis&, TWipeMode, std::vector<Rect>&);

gfx::Region TwoPartRegion(TPartLister listPart, int32_t hExt, int32_t vExt, int32_t W, int32_t H,
                          TWipeMode hMode, TWipeMode vMode)
{
    std::vector<Rect> rects;
    listPart(HorizontalPart(hExt, W, H), hMode, rects);
    listPart(VerticalPart(vExt, W, H), vMode, rects);
    return gfx::Region::FromRects(rects);
}

// A two-part style moves its horizontal part by X and its vertical part by Y; a skipped part's
// extent is never read.
struct TTwoPartStyle {
    int style;
    TWipeMode horizontal;
    TWipeMode vertical;
};

using enum TWipeMode;

constexpr TTwoPartStyle kRaggedStyles[] = {
    {65, FromEnd, None},                 // from the right
    {66, FromStart, None},               // from the left
    {67, OutFromCentre, None},           // out from the vertical centre line
    {68, InFromBothEnds, None},          // in from both sides
    {76, None, FromEnd},                 // from the bottom
    {77, None, FromStart},               // from the top
    {78, None, OutFromCentre},           // out from the horizontal centre line
    {79, None, InFromBothEnds},          // in from top and bottom
    {100, FromEnd, FromEnd},             // from the right and from the bottom
    {101, FromEnd, FromStart},           // from the right and from the top
    {102, FromStart, FromEnd},           // from the left and from the bottom
    {103, FromStart, FromStart},         // from the left and from the top
    {104, FromEnd, OutFromCentre},       // from the right and out from the horizontal centre line
    {105, FromStart, OutFromCentre},     // from the left and out from the horizontal centre line
    {106, OutFromCentre, FromEnd},       // out from the vertical centre line and from the bottom
    {107, OutFromCentre, FromStart},     // out from the vertical centre line and from the top
    {108, OutFromCentre, OutFromCentre}, // out from both centre lines
    {109, InFromBothEnds, InFromBothEnds}, // in from all four edges
};

constexpr TTwoPartStyle kCrumbleStyles[] = {
    {123, FromEnd, None},   // from the right
    {124, FromStart, None}, // from the left
    {125, None, FromEnd},   // from the bottom
    {126, None, FromStart}, // from the top
};

using TTwoPartBuilder = gfx::Region (*)(int32_t, int32_t, int32_t, int32_t, TWipeMode, TWipeMode);

void AddTwoPartStyles(TStyleRegistry& registry, std::span<const TTwoPartStyle> table, TTwoPartBuilder build)
{
    for (const TTwoPartStyle& row : table) {
        registry.Add(row.style, TRegionRecipe([row, build](const TFrameQuantities& q) {
                         return build(q.X, q.Y, q.W, q.H, row.horizontal, row.vertical);
                     }));
    }
}

} // namespace

gfx::Region RaggedRegion(int32_t hExt, int32_t vExt, int32_t W, int32_t H, TWipeMode hMode, TWipeMode vMode)
{
    return TwoPartRegion(ListRaggedStrips, hExt, vExt, W, H, hMode, vMode);
}

gfx::Region CrumbleRegion(int32_t hExt, int32_t vExt, int32_t W, int32_t H, TWipeMode hMode, TWipeMode vMode)
{
    return TwoPartRegion(ListCrumbleRows, hExt, vExt, W, H, hMode, vMode);
}

gfx::Region BlockRegion(int32_t W, int32_t H, int32_t P)
{
    const int32_t step = std::max(std::min(W, H) / 50 + P / 10, 1);
    std::vector<Rect> squares;
    for (int32_t x = 0; x < W; x += step) {
        for (int32_t y = 0; y < H; y += step) {
            if (gfx::Random(100) < P)
                squares.push_back({x - step, y - step, x + step, y + step});
        }
    }
    return gfx::Region::FromRects(squares);
}

void AddRaggedStyles(TStyleRegistry& registry)
{
    AddTwoPartStyles(registry, kRaggedStyles, RaggedRegion);
    AddTwoPartStyles(registry, kCrumbleStyles, CrumbleRegion);
    registry.Add(127, TRegionRecipe([](const TFrameQuantities& q) { return BlockRegion(q.W, q.H, q.P); }));
}
