#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace mpegdll {

// Where the decoder reads MPEG audio from when it is not a named file: the caller's stream
// callbacks, or bytes in memory. Read and Seek answer like POSIX read and lseek, which is how
// libmpg123 calls them.
class MpegInput {
public:
    virtual ~MpegInput() = default;

    // Up to `size` bytes into `buffer`: how many were read, 0 at the end, -1 on failure.
    virtual ptrdiff_t Read(void* buffer, size_t size) = 0;
    // Moves by `offset` from SEEK_SET, SEEK_CUR or SEEK_END; the new position from the start,
    // or -1 on failure and always when the input cannot seek.
    virtual int64_t Seek(int64_t offset, int whence) = 0;
    // The size in bytes, or -1 when unknown.
    [[nodiscard]] virtual int64_t Size() = 0;
    [[nodiscard]] virtual bool Seekable() const = 0;
    // Back to the first byte, also for an input that cannot seek; false when that fails.
    virtual bool Rewind() = 0;
};

// Bytes that stay alive and unchanged while the decoder reads them.
class MemoryInput final : public MpegInput {
public:
    explicit MemoryInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    ptrdiff_t Read(void* buffer, size_t size) override;
    int64_t Seek(int64_t offset, int whence) override;
    [[nodiscard]] int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
    [[nodiscard]] bool Seekable() const override { return true; }
    bool Rewind() override
    {
        position_ = 0;
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    int64_t position_ = 0;
};

} // namespace mpegdll
