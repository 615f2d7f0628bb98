#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Rect.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace gfx {

// Large pixel buffers ask the kernel for huge pages: effects that read a picture out of order
// (the rotations) otherwise spend much of their time on address translation.
struct PixelAllocator {
    using value_type = uint8_t;
    template <typename Other>
    struct rebind {
        static_assert(std::is_same_v<Other, uint8_t>, "pixel buffers hold bytes only");
        using other = PixelAllocator;
    };
    [[nodiscard]] uint8_t* allocate(size_t count);
    void deallocate(uint8_t* pointer, size_t count) noexcept;
    friend bool operator==(const PixelAllocator&, const PixelAllocator&) = default;
};

// A 24-bit raster image: three bytes a pixel in the order blue, green, red, rows top-down, each
// row padded to a multiple of 4 bytes. A bitmap whose width or height is 0 is empty and owns no
// pixels. Sizes are checked before anything is allocated: a negative size, a row longer than 32
// bits can count, or a buffer above kMaxSizeInBytes throws std::length_error and leaves the
// bitmap as it was.
class Bitmap {
public:
    static constexpr int32_t kBytesPerPixel = 3;
    // No machine this runs on holds a terabyte bitmap; refusing one here keeps an absurd size a
    // clean length_error instead of whatever the allocator (or a sanitizer) makes of it.
    static constexpr uint64_t kMaxSizeInBytes = uint64_t{1} << 40;

    Bitmap() = default;
    // A new bitmap filled with `fill` (black unless given).
    Bitmap(int32_t width, int32_t height, ColorRef fill = 0);

    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }
    [[nodiscard]] int32_t Stride() const { return stride_; }
    [[nodiscard]] bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    [[nodiscard]] Rect Bounds() const { return {0, 0, width_, height_}; }

    [[nodiscard]] uint8_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * stride_; }
    [[nodiscard]] const uint8_t* Row(int32_t y) const
    {
        return pixels_.data() + static_cast<size_t>(y) * stride_;
    }
    [[nodiscard]] uint8_t* Data() { return pixels_.data(); }
    [[nodiscard]] const uint8_t* Data() const { return pixels_.data(); }
    [[nodiscard]] size_t SizeInBytes() const { return pixels_.size(); }

    [[nodiscard]] ColorRef PixelAt(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, ColorRef color);

    // Changes the size keeping the old content at the top-left corner; the area the change adds
    // is filled with `fill`.
    void SetSize(int32_t width, int32_t height, ColorRef fill = 0);

    // The number of bytes one row of `width` pixels takes, padding included.
    [[nodiscard]] static int32_t StrideFor(int32_t width);

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    std::vector<uint8_t, PixelAllocator> pixels_;
};

// The large pixel buffers (full-screen frames and pictures, which PixelAllocator maps from the
// kernel) of the whole process: how many are held now, and how many have been mapped since it
// started. For tests and benchmarks that count the full-screen copies a show makes and keeps.
[[nodiscard]] int64_t HeldLargePixelBuffers();
[[nodiscard]] int64_t MappedLargePixelBuffers();

// Writes `count` pixels of one colour from `pixels` on, in a bitmap row's byte order.
void FillPixels(uint8_t* pixels, int32_t count, ColorRef color);

} // namespace gfx
