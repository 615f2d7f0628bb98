#pragma once

#include "platform/gfx/BoxAllocator.h"
#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace gfx {

// A set of pixels, exact on integer coordinates. The representation is described in Region.cpp's
// header comment.
//
// Curved and slanted edges follow the pixel-centre rule: pixel (x, y) belongs to a polygon or a
// rounded rectangle when its centre (x + 0.5, y + 0.5) lies inside the shape. A centre that lies
// exactly on a polygon edge belongs to the shape on the edge's right (larger x); centres never lie
// on a horizontal edge, because vertices are whole numbers. So a rectangle given as a polygon
// holds the same pixels as FromRect, and two polygons that share an edge split its pixels
// without overlap or gap: the two triangles of a rectangle cut along a diagonal partition it.
// All of this is computed in integers, with no rounding anywhere.
class Region {
public:
    Region() = default; // empty

    // The pixels l <= x < r, t <= y < b after sorting each pair; equal values give nothing.
    [[nodiscard]] static Region FromRect(const Rect& rect);
    // Rectangle (l, t, r, b) with quarter-ellipse corners of width w and height h. The corners are
    // sorted; w and h are taken as absolute values and limited to the rectangle's width and
    // height; when either is then below 2 the result is the plain rectangle. Each corner is a
    // quarter of the ellipse inscribed in the w x h box at that corner, under the pixel-centre
    // rule. The work grows with h (one band per row of the corners).
    [[nodiscard]] static Region FromRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w,
                                              int32_t h);
    // Points joined in order and closed, filled by the non-zero winding rule. The work grows with
    // the polygon's height (one band per row) and its number of points.
    [[nodiscard]] static Region FromPolygon(std::span<const Point> points);
    // The union of many rectangles built in one pass (no pairwise unions). Each rectangle's
    // coordinates are sorted first, as FromRect does.
    [[nodiscard]] static Region FromRects(std::span<const Rect> rects);

    // Each call costs one pass over both regions, except when `other` lies wholly below this
    // region, which only appends. Many shapes at once belong in FromRects.
    void Unite(const Region& other);
    void Intersect(const Region& other);
    void Xor(const Region& other);
    [[nodiscard]] Region United(const Region& other) const;
    [[nodiscard]] Region Intersected(const Region& other) const;
    [[nodiscard]] Region Xored(const Region& other) const;

    [[nodiscard]] bool IsEmpty() const;
    [[nodiscard]] Rect Bounds() const;
    [[nodiscard]] bool Contains(Point p) const;
    [[nodiscard]] int64_t Area() const;
    // The disjoint boxes that make up the region, in band order (top to bottom, left to right),
    // without a copy; valid until the region changes.
    [[nodiscard]] std::span<const Rect> Boxes() const { return boxes_; }
    // Calls visit(band) for each band from top to bottom; a band is the boxes, left to right,
    // that share one top and one bottom.
    template <typename Visit>
    void ForEachBand(Visit&& visit) const
    {
        for (size_t start = 0; start < boxes_.size();) {
            const size_t end = BandEnd(start);
            visit(Boxes().subspan(start, end - start));
            start = end;
        }
    }

    // Whether the representation holds its invariants: boxes non-empty, bands sorted and not
    // overlapping, boxes in a band sorted with gaps between them, and no two touching bands with
    // the same boxes (they would have been merged). Every region this class makes passes; the
    // tests use it, and debug builds check it after every operation.
    [[nodiscard]] bool CheckInvariants() const;

    friend bool operator==(const Region&, const Region&) = default;

private:
    // One past the last box of the band whose first box is boxes_[start].
    [[nodiscard]] size_t BandEnd(size_t start) const;
    // Unite for a region whose first band starts at or below this one's last band's bottom.
    void AppendBelow(const Region& other);
    // Debug builds stop at the first operation that breaks the representation.
    void AssertInvariants() const;

    BoxList boxes_; // y-x banded, disjoint, see Region.cpp
};

} // namespace gfx
