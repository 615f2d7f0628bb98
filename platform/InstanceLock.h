#pragma once

#include <optional>
#include <string>

namespace platform {

// A per-user lock that only one process holds at a time and that the system releases when the
// holder ends, however it ends (a lock on a file in the user's runtime folder). The program keeps
// it for its whole life.
class InstanceLock {
public:
    // Takes the lock named `name`, or returns nothing when another process holds it. Throws
    // std::system_error when the lock file cannot be opened at all.
    [[nodiscard]] static std::optional<InstanceLock> TryAcquire(const std::string& name);

    // The folder that holds the lock files: $XDG_RUNTIME_DIR, else a private folder in /tmp.
    [[nodiscard]] static std::string LockFolder();

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace platform
