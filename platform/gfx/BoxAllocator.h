#pragma once

#include "platform/gfx/Rect.h"

#include <cstddef>
#include <type_traits>
#include <vector>

namespace gfx {

// The storage of a region's boxes. The comb styles build regions of tens of thousands of boxes
// for every frame and free them again; the heap gives such large blocks back to the system when
// they are freed and has them mapped afresh, zeroed page by page, at the next frame, which cost
// several times the frame's drawing. So a large block is kept by the thread that frees it, a few
// blocks at a time, and handed out again to the next request of its size. Large blocks come in
// powers of two, so that a region growing by a few boxes from one frame to the next still finds
// its old block.
struct BoxAllocator {
    using value_type = Rect;
    template <typename Other>
    struct rebind {
        static_assert(std::is_same_v<Other, Rect>, "region storage holds boxes only");
        using other = BoxAllocator;
    };

    [[nodiscard]] Rect* allocate(size_t count);
    void deallocate(Rect* boxes, size_t count) noexcept;

    friend bool operator==(const BoxAllocator&, const BoxAllocator&) = default;
};

using BoxList = std::vector<Rect, BoxAllocator>;

} // namespace gfx
