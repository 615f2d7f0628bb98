#pragma once

#include <cstdint>

namespace gfx {

// A pixel position; x grows to the right, y downwards.
struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

} // namespace gfx
