#pragma once

#include "platform/gfx/Point.h"
#include "platform/gfx/Rect.h"

#include <cstdint>
#include <span>
#include <vector>

namespace gfx {

// A set of pixels, exact on integer coordinates. The representation and the pixel convention for
// polygon and rounded edges are described in Region.cpp's header comment and in the functions
// below.
class Region {
public:
    Region() = default; // empty

    // The pixels l <= x < r, t <= y < b after sorting each pair; equal values give nothing.
    [[nodiscard]] static Region FromRect(const Rect& rect);
    // Rectangle (l, t, r, b) with quarter-ellipse corners of width w and height h. The corners are
    // sorted; w and h are taken as absolute values and limited to the rectangle's width and
    // height; when either is then below 2 the result is the plain rectangle.
    [[nodiscard]] static Region FromRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w,
                                              int32_t h);
    // Points joined in order and closed, filled by the non-zero winding rule.
    [[nodiscard]] static Region FromPolygon(std::span<const Point> points);
    // The union of many rectangles built in one pass (no pairwise unions).
    [[nodiscard]] static Region FromRects(std::span<const Rect> rects);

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
    // The disjoint boxes that make up the region, in band order (top to bottom, left to right).
    [[nodiscard]] std::vector<Rect> Rects() const;

    friend bool operator==(const Region&, const Region&) = default;

private:
    std::vector<Rect> boxes_; // y-x banded, disjoint, see Region.cpp
};

} // namespace gfx
