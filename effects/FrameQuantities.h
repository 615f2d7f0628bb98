#pragma once

#include <cstdint>

// The quantities every transition style is written in, computed once per frame from the picture
// size, the Progress and the Step. The names are the ones the style tables use.
struct TFrameQuantities {
    int32_t W = 0;  // picture width
    int32_t H = 0;  // picture height
    int32_t P = 0;  // Progress, 0..100
    int32_t L = 0;  // the longer side
    int32_t X = 0;  // horizontal extent of the transition
    int32_t Y = 0;  // vertical extent of the transition
    int32_t N = 0;  // lead distance of the comb styles
    int32_t hx = 0; // X div 2
    int32_t hy = 0; // Y div 2
    int32_t hW = 0; // W div 2
    int32_t hH = 0; // H div 2

    friend bool operator==(const TFrameQuantities&, const TFrameQuantities&) = default;
};

// The extent along the longer side follows Progress; the other extent is proportioned from it so
// that X : Y keeps the picture's aspect.
[[nodiscard]] TFrameQuantities ComputeFrameQuantities(int32_t width, int32_t height, int32_t progress,
                                                      int32_t step);
