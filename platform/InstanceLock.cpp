#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

[[noreturn]] void Fail(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// A folder in the shared /tmp must be ours alone, or another user could hold our lock.
void EnsurePrivateFolder(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        Fail("cannot create " + folder);
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        Fail("cannot inspect " + folder);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 0077) != 0) {
        errno = EPERM;
        Fail(folder + " is not a private folder of this user");
    }
}

// The folder that holds the lock files: $XDG_RUNTIME_DIR, else a private folder in /tmp.
std::string LockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/')
        return runtime;
    const std::string folder = "/tmp/imagesaver-" + std::to_string(::getuid());
    EnsurePrivateFolder(folder);
    return folder;
}

} // namespace

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::string& name)
{
    const std::string path = LockFolder() + "/" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        Fail("cannot open the lock file " + path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return std::nullopt;
        errno = error;
        Fail("cannot lock " + path);
    }
    return InstanceLock(fd);
}

void InstanceLock::Release()
{
    // Closing the only descriptor of the lock file releases its lock.
    if (handle_ != kNoHandle)
        ::close(static_cast<int>(std::exchange(handle_, kNoHandle)));
}

} // namespace platform
