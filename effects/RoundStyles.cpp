// Rounded sweeps, irises and triangles: each frame's region is one or a few shapes whose size
// follows the transition's extents X and Y.
#include "effects/RegionFamilies.h"

#include "platform/gfx/MulDiv.h"

#include <array>
#include <initializer_list>
#include <span>
#include <vector>

namespace {

using gfx::Div;
using gfx::Point;
using gfx::Region;

using TShapeBuilder = Region (*)(const TFrameQuantities&);

struct TShapeStyle {
    int style;
    TShapeBuilder build;
};

// A union of shapes that may overlap, banded once from all their boxes.
Region UnionOf(std::initializer_list<Region> shapes)
{
    std::vector<gfx::Rect> boxes;
    for (const Region& shape : shapes)
        boxes.insert(boxes.end(), shape.Boxes().begin(), shape.Boxes().end());
    return Region::FromRects(boxes);
}

// Rounded rectangles. The sweeps reach past the picture so that their straight sides stay out of
// sight and only the rounded leading side crosses it; every shape lies wholly outside the picture
// at Progress 0.
constexpr TShapeStyle kRoundedStyles[] = {
    // Sweep from the left: the leading side bulges forward as a half ellipse.
    {58, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(-2 * q.W, -5, 2 * q.X, q.H + 5, 2 * q.W, 2 * q.W);
     }},
    // Sweep from the right.
    {59, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(q.W - 2 * q.X, -5, 3 * q.W, q.H + 5, 2 * q.W, 2 * q.W);
     }},
    // Sweep from the top.
    {69, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(-5, -2 * q.H, q.W + 5, 2 * q.Y, 2 * q.H, 2 * q.H);
     }},
    // Sweep from the bottom.
    {70, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(-5, q.H - 2 * q.Y, q.W + 5, 3 * q.H, 2 * q.H, 2 * q.H);
     }},
    // Sweeps from the corners; the leading corner is a quarter ellipse of radii W and H.
    {80, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(-2 * q.W, -2 * q.H, 2 * q.X, 2 * q.Y, 2 * q.W, 2 * q.H);
     }},
    {81, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(q.W - 2 * q.X, -2 * q.H, 3 * q.W, 2 * q.Y, 2 * q.W, 2 * q.H);
     }},
    {82, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(-2 * q.W, q.H - 2 * q.Y, 2 * q.X, 3 * q.H, 2 * q.W, 2 * q.H);
     }},
    // From the bottom-right corner this style has always used a corner 2H wide, not 2W.
    {83, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(q.W - 2 * q.X, q.H - 2 * q.Y, 3 * q.W, 3 * q.H, 2 * q.H, 2 * q.H);
     }},
    // Iris opening from the centre: a 2X by 2Y box whose corners take nine tenths of it, so it
    // is nearly an ellipse.
    {84, [](const TFrameQuantities& q) {
         return Region::FromRoundRect(q.hW - q.X, q.hH - q.Y, q.hW + q.X, q.hH + q.Y, Div(9 * q.X, 5), Div(9 * q.Y, 5));
     }},
    // Iris closing: the picture minus a nearly elliptical hole that shrinks into the centre, so
    // the new picture shows first at the border.
    {85, [](const TFrameQuantities& q) {
         const Region hole =
             Region::FromRoundRect(q.X - q.hW, q.Y - q.hH, Div(3 * q.W, 2) - q.X, Div(3 * q.H, 2) - q.Y,
                       Div(9 * (q.W - q.X), 5), Div(9 * (q.H - q.Y), 5));
         return Region::FromRect({0, 0, q.W, q.H}).Xored(hole);
     }},
};

// Style 117: a 10 by 10 grid of cells, each growing a right triangle from its top-left corner.
// The legs are a fifth of the picture's width and height times Progress: they match the cell at
// Progress 50 and cover the whole cell at 100.
Region TriangleGrid(const TFrameQuantities& q)
{
    constexpr int32_t kCells = 10;
    const int32_t across = Div(q.X, 5);
    const int32_t down = gfx::MulDiv(Div(q.X, 5), q.H, q.W);
    // Every cell holds the same triangle moved by whole pixels, which moves its pixels with it
    // exactly; so the triangle is rasterised once and its boxes are repeated in each cell, and
    // the hundred copies are banded in one pass rather than united one by one.
    const Region triangle = TriangleRegion({0, 0}, {across, 0}, {0, down});
    std::vector<gfx::Rect> boxes;
    boxes.reserve(kCells * kCells * triangle.Boxes().size());
    for (int32_t row = 0; row < kCells; ++row) {
        for (int32_t column = 0; column < kCells; ++column) {
            const int32_t x0 = Div(column * q.W, kCells);
            const int32_t y0 = Div(row * q.H, kCells);
            for (const gfx::Rect& box : triangle.Boxes())
                boxes.push_back(box.Translated(x0, y0));
        }
    }
    return Region::FromRects(boxes);
}

constexpr TShapeStyle kTriangleStyles[] = {
    // Diagonal wipes from the four corners.
    {110, [](const TFrameQuantities& q) { return TriangleRegion({0, 0}, {2 * q.X, 0}, {0, 2 * q.Y}); }},
    {111, [](const TFrameQuantities& q) {
         return TriangleRegion({q.W, 0}, {q.W - 2 * q.X, 0}, {q.W, 2 * q.Y});
     }},
    {112, [](const TFrameQuantities& q) {
         return TriangleRegion({0, q.H}, {2 * q.X, q.H}, {0, q.H - 2 * q.Y});
     }},
    {113, [](const TFrameQuantities& q) {
         return TriangleRegion({q.W, q.H}, {q.W - 2 * q.X, q.H}, {q.W, q.H - 2 * q.Y});
     }},
    // Two wedges hinged on the left and right edges, widening along the bottom and the top until
    // they meet on the diagonal from the top-left to the bottom-right corner.
    {114, [](const TFrameQuantities& q) {
         return UnionOf({TriangleRegion({0, q.H}, {0, 0}, {q.X, q.H}),
                         TriangleRegion({q.W, q.H}, {q.W, 0}, {q.W - q.X, 0})});
     }},
    // Two wedges hinged on the top and bottom edges, deepening at the right and at the left.
    {115, [](const TFrameQuantities& q) {
         return UnionOf({TriangleRegion({q.W, 0}, {0, 0}, {q.W, q.Y}),
                         TriangleRegion({q.W, q.H}, {0, q.H}, {0, q.H - q.Y})});
     }},
    // Four blades from the centre whose outer ends run clockwise along the border.
    {116, [](const TFrameQuantities& q) {
         const Point centre{q.hW, q.hH};
         return UnionOf({TriangleRegion(centre, {0, q.H}, {0, q.H - q.Y}),
                         TriangleRegion({0, 0}, {q.X, 0}, centre),
                         TriangleRegion({q.W - q.X, q.H}, centre, {q.W, q.H}),
                         TriangleRegion(centre, {q.W, 0}, {q.W, q.Y})});
     }},
    {117, TriangleGrid},
};

void AddShapeStyles(TStyleRegistry& registry, std::span<const TShapeStyle> table)
{
    for (const TShapeStyle& row : table)
        registry.Add(row.style, TRegionRecipe(row.build));
}

} // namespace

gfx::Region TriangleRegion(gfx::Point a, gfx::Point b, gfx::Point c)
{
    const std::array<Point, 3> corners{a, b, c};
    return Region::FromPolygon(corners);
}

void AddRoundStyles(TStyleRegistry& registry)
{
    AddShapeStyles(registry, kRoundedStyles);
    AddShapeStyles(registry, kTriangleStyles);
}
