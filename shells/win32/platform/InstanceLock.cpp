#include "platform/InstanceLock.h"

#include <windows.h>

#include <system_error>

namespace platform {

// The lock is a named mutex in the user's session, made without taking ownership: it is its
// existence that counts. When it existed already, another copy holds it, and the handle just
// obtained goes back at once. The system closes the handle when the process ends, however it
// ends, and the mutex goes with its last handle.
std::optional<InstanceLock> InstanceLock::TryAcquire(const std::string& name)
{
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot create the mutex " + name);
    }
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(mutex);
        return std::nullopt;
    }
    return InstanceLock(reinterpret_cast<Handle>(mutex));
}

void InstanceLock::Release()
{
    if (handle_ != kNoHandle)
        ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, kNoHandle)));
}

} // namespace platform
