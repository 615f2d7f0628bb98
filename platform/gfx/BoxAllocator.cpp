#include "platform/gfx/BoxAllocator.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <memory>
#include <new>

namespace gfx {

namespace {

// The heap maps blocks from 128 KiB up by default, and gives back the top of its memory once
// that much lies free there; blocks from half that size on are kept.
constexpr size_t kLargeBlock = size_t{64} << 10;
// Style 99 frees and asks again for several large blocks a frame (its two weaves, their
// intersection, and the smaller blocks each of them outgrew); twelve leave room for more.
constexpr size_t kKeptBlocks = 12;
// A 4K comb region takes 2 MiB; what the thread keeps stays well below a single 4K frame.
constexpr size_t kMostKeptBytes = size_t{16} << 20;

class KeptBlocks {
public:
    KeptBlocks() = default;
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;
    // A region freed later on this thread, by a destructor that runs after this one, frees its
    // block at once.
    ~KeptBlocks()
    {
        for (size_t i = 0; i < count_; ++i)
            ::operator delete(blocks_[i].memory);
        count_ = 0;
        closed_ = true;
    }

    // The most recently kept block of exactly `bytes`, or null.
    void* Take(size_t bytes)
    {
        for (size_t i = count_; i-- > 0;) {
            if (blocks_[i].bytes == bytes) {
                void* memory = blocks_[i].memory;
                Remove(i);
                return memory;
            }
        }
        return nullptr;
    }

    // Keeps the block, making room by freeing the blocks kept longest ago: those are what an
    // earlier style or an earlier size of the picture left behind, while the blocks the current
    // frames trade stay. A block larger than all that is kept is freed at once.
    void Keep(void* memory, size_t bytes)
    {
        if (closed_ || bytes > kMostKeptBytes) {
            ::operator delete(memory);
            return;
        }
        while (count_ == kKeptBlocks || keptBytes_ + bytes > kMostKeptBytes) {
            ::operator delete(blocks_[0].memory);
            Remove(0);
        }
        blocks_[count_++] = {memory, bytes};
        keptBytes_ += bytes;
    }

private:
    struct Block {
        void* memory;
        size_t bytes;
    };

    // Blocks stay in the order they were kept, the oldest first.
    void Remove(size_t index)
    {
        keptBytes_ -= blocks_[index].bytes;
        std::copy(blocks_.begin() + static_cast<ptrdiff_t>(index) + 1, blocks_.begin() + static_cast<ptrdiff_t>(count_),
                  blocks_.begin() + static_cast<ptrdiff_t>(index));
        --count_;
    }

    std::array<Block, kKeptBlocks> blocks_{};
    size_t count_ = 0;
    size_t keptBytes_ = 0;
    bool closed_ = false;
};

thread_local KeptBlocks keptBlocks;

// The size a large request is given: the next power of two.
size_t LargeBlockBytes(size_t count)
{
    return std::bit_ceil(count * sizeof(Rect));
}

bool IsLarge(size_t count)
{
    return count >= kLargeBlock / sizeof(Rect);
}

} // namespace

Rect* BoxAllocator::allocate(size_t count)
{
    if (!IsLarge(count))
        return std::allocator<Rect>().allocate(count);
    // Beyond this the power of two would not fit in size_t.
    constexpr size_t kMostBoxes = (size_t{1} << (std::numeric_limits<size_t>::digits - 1)) / sizeof(Rect);
    if (count > kMostBoxes)
        throw std::bad_array_new_length();
    const size_t bytes = LargeBlockBytes(count);
    if (void* kept = keptBlocks.Take(bytes))
        return static_cast<Rect*>(kept);
    return static_cast<Rect*>(::operator new(bytes));
}

void BoxAllocator::deallocate(Rect* boxes, size_t count) noexcept
{
    if (!IsLarge(count)) {
        std::allocator<Rect>().deallocate(boxes, count);
        return;
    }
    keptBlocks.Keep(boxes, LargeBlockBytes(count));
}

} // namespace gfx
