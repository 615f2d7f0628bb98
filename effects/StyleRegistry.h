#pragma once

#include "effects/FrameQuantities.h"
#include "effects/Pieces.h"
#include "effects/StyleNumbers.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Region.h"

#include <array>
#include <functional>
#include <variant>

// Every style with built-in drawing draws in one of three modes, and its registry entry holds the
// recipe for that mode:
// - rectangle mode: the pieces of NewFrame to copy; the tail copies the last one;
// - region mode: the region through which the tail draws NewFrame;
// - pixel mode: works on the display's pixels itself; the tail adds nothing.
// A recipe is a pure function of the frame's quantities (plus fresh random numbers for a few
// region styles): nothing is kept from one frame to the next.
using TPieceRecipe = std::function<TPieceList(const TFrameQuantities&)>;
using TRegionRecipe = std::function<gfx::Region(const TFrameQuantities&)>;
struct TPixelRecipe {
    std::function<void(gfx::Bitmap& display, const gfx::Bitmap& oldFrame, const gfx::Bitmap& newFrame,
                       const TFrameQuantities&)>
        draw;
    // The style sets every pixel of the display from the two frames, whatever it held before; a
    // style without it keeps OldFrame's pixels where it draws nothing, so the display must hold
    // OldFrame when it starts.
    bool setsEveryPixel = false;
};

using TStyleRecipe = std::variant<std::monostate, TPieceRecipe, TRegionRecipe, TPixelRecipe>;

class TStyleRegistry {
public:
    static constexpr int kFirstStyle = kFirstDrawnStyle;
    static constexpr int kLastStyle = ::kLastStyle;

    // Each style number is registered once; a number outside 1..127 or a second registration is a
    // mistake in a family's table and throws std::logic_error.
    void Add(int style, TStyleRecipe recipe);

    // The recipe of `style`, or monostate when it has no built-in drawing (style 0 among them).
    [[nodiscard]] const TStyleRecipe& Find(int style) const;

private:
    std::array<TStyleRecipe, kLastStyle + 1> recipes_{};
};

// The registry of every family built into the library, filled on first use.
[[nodiscard]] const TStyleRegistry& BuiltInStyles();
