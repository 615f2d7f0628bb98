/*
 * Serves a span of memory as a seekable MPEG input, with one cursor shared by Read and Seek that
 * the decoder moves through its reader callbacks.
 */
#include "mpegdll/MpegInput.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace mpegdll {

ptrdiff_t MemoryInput::Read(void* buffer, size_t size)
{
    // A Seek may leave the cursor past the end; without this check the subtraction below would
    // wrap.
    if (position_ >= Size())
        return 0;
    const size_t start = static_cast<size_t>(position_);
    // With 10 bytes, position 8 and size 4, two bytes are copied.
    const size_t count = std::min(size, bytes_.size() - start);
    std::memcpy(buffer, bytes_.data() + start, count);
    position_ += static_cast<int64_t>(count);
    return static_cast<ptrdiff_t>(count);
}

int64_t MemoryInput::Seek(int64_t offset, int whence)
{
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = position_;
    else if (whence == SEEK_END)
        base = Size();
    else if (whence != SEEK_SET)
        return -1;
    // Positions past the end are allowed as in lseek; reading there gives nothing.
    if (offset < -base || offset > INT64_MAX - base)
        return -1;
    // The checks above refuse a target before the start (base 5, offset -6) and one whose sum
    // would overflow.
    position_ = base + offset;
    return position_;
}

} // namespace mpegdll
