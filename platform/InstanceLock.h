#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// A per-user lock that only one process holds at a time and that the system releases when the
// holder ends, however it ends: on Linux a lock on a file in the user's runtime folder
// (platform/InstanceLock.cpp), on Windows a named mutex of the user's session
// (shells/win32/platform/). The program keeps it for its whole life.
class InstanceLock {
public:
    // Takes the lock named `name`, or returns nothing when another process, or another lock of
    // this one, holds it. Throws std::system_error when the lock cannot be made at all.
    [[nodiscard]] static std::optional<InstanceLock> TryAcquire(const std::string& name);

    InstanceLock(InstanceLock&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}
    InstanceLock& operator=(InstanceLock&& other) noexcept
    {
        if (this != &other) {
            Release();
            handle_ = std::exchange(other.handle_, kNoHandle);
        }
        return *this;
    }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { Release(); }

private:
    // The system's token of the held lock: a file descriptor, or a mutex handle.
    using Handle = std::intptr_t;
    static constexpr Handle kNoHandle = -1;

    explicit InstanceLock(Handle handle) : handle_(handle) {}
    // Gives the lock back, when this object holds it.
    void Release();

    Handle handle_ = kNoHandle;
};

} // namespace platform
