/*
 * Finds the system's screensaver password functions and calls them through typed pointers. Each
 * lookup loads one named library from the system folder and fetches one export from it. Lock and
 * Answers repeat the lookup at every call. The library stays loaded only while the returned
 * SystemFunction lives, so every call through its pointer happens while that object is still in
 * scope.
 */
#include "shells/win32/platform/Win32PasswordCheck.h"

#include "platform/DynamicLibrary.h"

#include <optional>

namespace platform {

namespace {

using VerifyPassword = BOOL(WINAPI*)(HWND owner);
using ChangePassword = DWORD(WINAPI*)(LPCSTR registryKey, HWND owner, DWORD reserved1, DWORD reserved2);

constexpr const char* kPasswordDialogLibrary = "PASSWORD.CPL";
constexpr const char* kPasswordDialog = "VerifyScreenSavePwd";
constexpr const char* kPasswordChangeLibrary = "MPR.DLL";
constexpr const char* kPasswordChange = "PwdChangePasswordA";
// The registry key under which the system keeps the screensaver's password.
constexpr const char* kPasswordChangeKey = "SCRSAVE";

// `library` from the system folder, with its export `name`; nothing when either is missing.
struct SystemFunction {
    DynamicLibrary library;
    // Valid only while `library` stays loaded; the two are moved together, so the pointer never
    // outlives its library.
    void* function;
};

std::optional<SystemFunction> FindSystemFunction(const std::string& systemFolder, const char* library, const char* name)
{
    // Without a folder only the bare name could be loaded, so the lookup reports nothing instead.
    if (systemFolder.empty())
        return std::nullopt;
    try {
        DynamicLibrary loaded = DynamicLibrary::Load(systemFolder + library);
        void* function = loaded.Symbol(name);
        if (function == nullptr)
            return std::nullopt;
        return SystemFunction{std::move(loaded), function};
    } catch (const DynamicLibraryError&) {
        return std::nullopt;
    }
}

} // namespace

std::string SystemFolder()
{
    char buffer[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryA(buffer, MAX_PATH);
    // Zero means the call failed; a result of MAX_PATH or more is the size the path needs, and the
    // buffer does not hold it.
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::string folder(buffer, length);
    // For example C:\Windows\System32 becomes C:\Windows\System32\, so a library name can be
    // appended directly.
    if (folder.back() != '\\')
        folder += '\\';
    return folder;
}

SessionLocker::Result Win32PasswordCheck::Lock(std::intptr_t ownerWindow)
{
    const std::optional<SystemFunction> dialog = FindSystemFunction(systemFolder_, kPasswordDialogLibrary, kPasswordDialog);
    if (!dialog)
        return {Outcome::NoLocker, std::string("the system has no screensaver password dialog (") +
                                       kPasswordDialogLibrary + ")"};
    const auto verify = reinterpret_cast<VerifyPassword>(dialog->function);
    // `dialog` is still in scope here, which keeps PASSWORD.CPL loaded for the whole call.
    if (verify(reinterpret_cast<HWND>(ownerWindow)) != FALSE)
        return {Outcome::Locked, {}};
    return {Outcome::Refused, "the password was not given"};
}

bool Win32PasswordCheck::Answers()
{
    return FindSystemFunction(systemFolder_, kPasswordDialogLibrary, kPasswordDialog).has_value();
}

int ChangeScreenSaverPassword(const std::string& systemFolder, HWND owner)
{
    const std::optional<SystemFunction> change = FindSystemFunction(systemFolder, kPasswordChangeLibrary, kPasswordChange);
    if (!change)
        return -1;
    const auto changePassword = reinterpret_cast<ChangePassword>(change->function);
    return static_cast<int>(changePassword(kPasswordChangeKey, owner, 0, 0));
}

} // namespace platform
