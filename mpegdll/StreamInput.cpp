#include "mpegdll/StreamInput.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace mpegdll {

namespace {

thread_local int callbackDepth = 0;

// Marks the thread as inside a callback for as long as it lives.
class CallbackScope {
public:
    CallbackScope() { ++callbackDepth; }
    ~CallbackScope() { --callbackDepth; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;
};

// The move methods of the seek callback: from the start, the current position, the end.
int32_t MoveMethodOf(int whence)
{
    switch (whence) {
    case SEEK_CUR:
        return 1;
    case SEEK_END:
        return 2;
    default:
        return 0;
    }
}

} // namespace

bool InsideStreamCallback()
{
    return callbackDepth > 0;
}

StreamInput::StreamInput(const StreamCallbacks& callbacks) : callbacks_(callbacks)
{
    uint8_t nonseekable = 0;
    const CallbackScope scope;
    callbacks_.open(callbacks_.userData, &nonseekable, &context_);
    seekable_ = nonseekable == 0;
}

StreamInput::~StreamInput()
{
    const CallbackScope scope;
    callbacks_.close(callbacks_.userData, context_);
}

ptrdiff_t StreamInput::Read(void* buffer, size_t size)
{
    const auto wanted = static_cast<int32_t>(std::min<size_t>(size, std::numeric_limits<int32_t>::max()));
    int32_t bytesRead = 0;
    uint8_t success = 0;
    const CallbackScope scope;
    callbacks_.read(callbacks_.userData, context_, buffer, wanted, &bytesRead, &success);
    // A count outside what was asked for cannot be trusted with the buffer.
    if (success == 0 || bytesRead < 0 || bytesRead > wanted)
        return -1;
    return bytesRead;
}

int64_t StreamInput::Seek(int64_t offset, int whence)
{
    if (!seekable_ || offset < std::numeric_limits<int32_t>::min() || offset > std::numeric_limits<int32_t>::max())
        return -1;
    int32_t position = -1;
    const CallbackScope scope;
    callbacks_.seek(callbacks_.userData, context_, static_cast<int32_t>(offset), MoveMethodOf(whence), &position);
    return position < 0 ? -1 : position;
}

int64_t StreamInput::Size()
{
    int32_t size = -1;
    const CallbackScope scope;
    callbacks_.size(callbacks_.userData, context_, &size);
    return size < 0 ? -1 : size;
}

bool StreamInput::Rewind()
{
    uint8_t success = 0;
    const CallbackScope scope;
    callbacks_.restart(callbacks_.userData, context_, &success);
    return success != 0;
}

} // namespace mpegdll
