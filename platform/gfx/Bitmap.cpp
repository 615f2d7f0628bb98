#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace gfx {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Below two huge pages the saving is small and the rounding up wasteful.
constexpr size_t kHugePageThreshold = 2 * kHugePage;

size_t RoundedToHugePages(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

std::atomic<int64_t> heldLargeBuffers = 0;
std::atomic<int64_t> mappedLargeBuffers = 0;

} // namespace

int64_t HeldLargePixelBuffers() { return heldLargeBuffers; }

int64_t MappedLargePixelBuffers() { return mappedLargeBuffers; }

namespace {

#ifdef _WIN32

// Windows' heap already gives a block this large a mapping of its own from the system, and
// returns it the moment the block is freed.
uint8_t* MapLargeBuffer(size_t bytes) { return std::allocator<uint8_t>().allocate(bytes); }

void UnmapLargeBuffer(uint8_t* memory, size_t bytes) { std::allocator<uint8_t>().deallocate(memory, bytes); }

#else

// Mapped one huge page larger, and trimmed to a huge page boundary at both ends, so that the
// kernel can back the buffer with huge pages.
uint8_t* MapLargeBuffer(size_t bytes)
{
    void* mapping = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapping);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        ::munmap(mapping, aligned - start);
    if (const size_t tail = kHugePage - (aligned - start); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    auto* memory = reinterpret_cast<uint8_t*>(aligned);
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void UnmapLargeBuffer(uint8_t* memory, size_t bytes) { ::munmap(memory, bytes); }

#endif

} // namespace

// Large buffers are mapped from the system directly rather than taken from the heap. Linux's heap
// raises its own threshold for mapping to the size of the largest block freed, so after the
// first full-screen bitmap it kept every later one: a slideshow that frees one and allocates
// another at every picture then left the heap fragmented, and a 4K show's memory rose for hours.
// A mapping goes back to the system the moment its bitmap is freed.
uint8_t* PixelAllocator::allocate(size_t count)
{
    if (count < kHugePageThreshold)
        return std::allocator<uint8_t>().allocate(count);
    uint8_t* memory = MapLargeBuffer(RoundedToHugePages(count));
    ++heldLargeBuffers;
    ++mappedLargeBuffers;
    return memory;
}

void PixelAllocator::deallocate(uint8_t* pointer, size_t count) noexcept
{
    if (count < kHugePageThreshold) {
        std::allocator<uint8_t>().deallocate(pointer, count);
        return;
    }
    UnmapLargeBuffer(pointer, RoundedToHugePages(count));
    --heldLargeBuffers;
}

namespace {

// The buffer size for a stride and height that have already been checked for sign. The product
// of two 31-bit values cannot overflow 64 bits; the cap also keeps it within size_t on 32-bit
// builds.
size_t CheckedBufferSize(int32_t stride, int32_t height)
{
    const uint64_t bytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
    if (bytes > Bitmap::kMaxSizeInBytes || bytes > std::numeric_limits<size_t>::max())
        throw std::length_error("bitmap too large");
    return static_cast<size_t>(bytes);
}

void CheckSize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0)
        throw std::length_error("negative bitmap size");
}

} // namespace

void FillPixels(uint8_t* pixels, int32_t count, ColorRef color)
{
    for (int32_t x = 0; x < count; ++x) {
        pixels[x * 3] = BlueOf(color);
        pixels[x * 3 + 1] = GreenOf(color);
        pixels[x * 3 + 2] = RedOf(color);
    }
}

int32_t Bitmap::StrideFor(int32_t width)
{
    if (width < 0)
        throw std::length_error("negative bitmap width");
    const int64_t stride = (static_cast<int64_t>(width) * kBytesPerPixel + 3) / 4 * 4;
    if (stride > std::numeric_limits<int32_t>::max())
        throw std::length_error("bitmap row too long");
    return static_cast<int32_t>(stride);
}

Bitmap::Bitmap(int32_t width, int32_t height, ColorRef fill)
{
    CheckSize(width, height);
    const int32_t stride = StrideFor(width);
    const size_t bytes = (width == 0 || height == 0) ? 0 : CheckedBufferSize(stride, height);

    pixels_.resize(bytes);
    width_ = width;
    height_ = height;
    stride_ = stride;
    if (bytes == 0)
        return;
    FillPixels(Row(0), width, fill);
    for (int32_t y = 1; y < height; ++y)
        std::memcpy(Row(y), Row(0), static_cast<size_t>(stride));
}

ColorRef Bitmap::PixelAt(int32_t x, int32_t y) const
{
    if (!Bounds().Contains({x, y}))
        throw std::out_of_range("pixel outside the bitmap");
    const uint8_t* p = Row(y) + static_cast<size_t>(x) * kBytesPerPixel;
    return MakeColor(p[2], p[1], p[0]);
}

void Bitmap::SetPixel(int32_t x, int32_t y, ColorRef color)
{
    if (!Bounds().Contains({x, y}))
        throw std::out_of_range("pixel outside the bitmap");
    FillPixels(Row(y) + static_cast<size_t>(x) * kBytesPerPixel, 1, color);
}

void Bitmap::SetSize(int32_t width, int32_t height, ColorRef fill)
{
    if (width == width_ && height == height_)
        return;
    // Build the new bitmap completely before touching this one, so a failed allocation leaves
    // the old content intact.
    Bitmap resized(width, height, fill);
    const int32_t keptHeight = std::min(height, height_);
    const size_t keptBytes = static_cast<size_t>(std::min(width, width_)) * kBytesPerPixel;
    if (keptBytes > 0) {
        for (int32_t y = 0; y < keptHeight; ++y)
            std::memcpy(resized.Row(y), Row(y), keptBytes);
    }
    *this = std::move(resized);
}

} // namespace gfx
