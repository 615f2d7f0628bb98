#include "platform/gfx/BoxAllocator.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using gfx::BoxAllocator;
using gfx::Rect;

namespace {

// Enough boxes for a block that the allocator keeps when it is freed.
constexpr size_t kLarge = 10000;

void Fill(Rect* boxes, size_t count, int32_t tag)
{
    for (size_t i = 0; i < count; ++i)
        boxes[i] = {tag, static_cast<int32_t>(i), tag + 1, static_cast<int32_t>(i) + 1};
}

bool Holds(const Rect* boxes, size_t count, int32_t tag)
{
    for (size_t i = 0; i < count; ++i) {
        if (boxes[i] != Rect{tag, static_cast<int32_t>(i), tag + 1, static_cast<int32_t>(i) + 1})
            return false;
    }
    return true;
}

} // namespace

// The point of the allocator: the next frame's region of about the same size gets the block the
// last frame's region gave back, instead of fresh pages from the system.
TEST(BoxAllocator, HandsAFreedLargeBlockToTheNextRequestOfAboutItsSize)
{
    BoxAllocator allocator;
    Rect* first = allocator.allocate(kLarge);
    allocator.deallocate(first, kLarge);
    Rect* second = allocator.allocate(kLarge - 500);
    EXPECT_EQ(second, first);
    allocator.deallocate(second, kLarge - 500);
}

// Blocks left behind by an earlier, larger region (another style, a bigger picture) make way for
// the blocks the current frames hand back, however many of them there were.
TEST(BoxAllocator, KeepsTheNewestBlocksWhenFull)
{
    BoxAllocator allocator;
    constexpr size_t kEarlier = 8 * kLarge;
    std::vector<Rect*> earlier;
    for (int i = 0; i < 40; ++i)
        earlier.push_back(allocator.allocate(kEarlier));
    for (Rect* boxes : earlier)
        allocator.deallocate(boxes, kEarlier);
    Rect* current = allocator.allocate(kLarge);
    allocator.deallocate(current, kLarge);
    // Had the block gone back to the heap, the heap would hand it to the next request there.
    std::vector<Rect> elsewhere(kLarge);
    Rect* again = allocator.allocate(kLarge);
    EXPECT_EQ(again, current);
    allocator.deallocate(again, kLarge);
}

// More blocks of more sizes than it keeps, freed and asked for again: no block is handed out
// twice, and none is handed out while still in use.
TEST(BoxAllocator, NeverHandsOutABlockInUse)
{
    BoxAllocator allocator;
    struct Held {
        Rect* boxes;
        size_t count;
    };
    for (int round = 0; round < 3; ++round) {
        std::vector<Held> held;
        for (int32_t i = 0; i < 24; ++i) {
            const size_t count = kLarge << (i % 6);
            held.push_back({allocator.allocate(count), count});
            Fill(held.back().boxes, count, i);
        }
        for (int32_t i = 0; i < 24; ++i)
            EXPECT_TRUE(Holds(held[static_cast<size_t>(i)].boxes, held[static_cast<size_t>(i)].count, i)) << i;
        for (const Held& block : held)
            allocator.deallocate(block.boxes, block.count);
    }
}

// A block freed by another thread is kept there; this thread goes on with its own.
TEST(BoxAllocator, BlocksFreedOnAnotherThreadStayUsable)
{
    BoxAllocator allocator;
    Rect* boxes = allocator.allocate(kLarge);
    std::thread([&] { allocator.deallocate(boxes, kLarge); }).join();
    Rect* mine = allocator.allocate(kLarge);
    Fill(mine, kLarge, 7);
    EXPECT_TRUE(Holds(mine, kLarge, 7));
    allocator.deallocate(mine, kLarge);
}
