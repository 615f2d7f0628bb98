#pragma once

#include "platform/gfx/Point.h"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace gfx {

// A rectangle with exclusive right and bottom edges, as the show engine uses everywhere:
// (0, 0, 2, 2) holds the four pixels (0,0), (1,0), (0,1), (1,1). A rectangle whose right is not
// above its left (or bottom not below its top) holds no pixel.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    [[nodiscard]] constexpr int32_t Width() const { return right - left; }
    [[nodiscard]] constexpr int32_t Height() const { return bottom - top; }
    [[nodiscard]] constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    [[nodiscard]] constexpr Point TopLeft() const { return {left, top}; }

    constexpr void TranslateBy(int32_t dx, int32_t dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    [[nodiscard]] constexpr Rect Translated(int32_t dx, int32_t dy) const
    {
        Rect r = *this;
        r.TranslateBy(dx, dy);
        return r;
    }

    // Keeps only the part inside `other`; an empty result keeps its clamped coordinates.
    constexpr void Intersect(const Rect& other)
    {
        left = std::max(left, other.left);
        top = std::max(top, other.top);
        right = std::min(right, other.right);
        bottom = std::min(bottom, other.bottom);
    }
    [[nodiscard]] constexpr Rect Intersected(const Rect& other) const
    {
        Rect r = *this;
        r.Intersect(other);
        return r;
    }

    // Sorts each coordinate pair so that left <= right and top <= bottom.
    constexpr void Normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    [[nodiscard]] constexpr Rect Normalized() const
    {
        Rect r = *this;
        r.Normalize();
        return r;
    }

    [[nodiscard]] constexpr bool Contains(Point p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Whether every point of `r` lies inside this rectangle.
    [[nodiscard]] constexpr bool Encloses(const Rect& r) const
    {
        return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
    }

    friend bool operator==(const Rect&, const Rect&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rect& r)
    {
        return out << '(' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ')';
    }
};

} // namespace gfx
