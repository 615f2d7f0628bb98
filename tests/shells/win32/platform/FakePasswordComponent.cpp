// Stands in for the system's password components (PASSWORD.CPL and MPR.DLL) in a folder of the
// test's own. Both talk to the test through the process's environment: the test says the
// dialog's answer, and the component writes down what it was called with.
#include <windows.h>

#include <string>

namespace {

void Record(const char* name, const std::string& call) { ::SetEnvironmentVariableA(name, call.c_str()); }

std::string HandleText(HWND window) { return std::to_string(reinterpret_cast<intptr_t>(window)); }

} // namespace

// Built once without the dialog: a library of the right name that lacks it.
#ifndef FAKE_WITHOUT_DIALOG
extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND owner)
{
    Record("FAKE_PASSWORD_DIALOG_OWNER", HandleText(owner));
    char answer[8] = {};
    ::GetEnvironmentVariableA("FAKE_PASSWORD_DIALOG_ANSWER", answer, sizeof answer);
    return answer[0] == '1' ? TRUE : FALSE;
}
#endif

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR registryKey, HWND owner, DWORD reserved1,
                                                                 DWORD reserved2)
{
    Record("FAKE_PASSWORD_CHANGE_CALL", std::string(registryKey) + " " + HandleText(owner) + " " +
                                            std::to_string(reserved1) + " " + std::to_string(reserved2));
    return 7;
}
