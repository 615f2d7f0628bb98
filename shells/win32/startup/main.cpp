#include "music/MusicPlaylist.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/FileSystem.h"
#include "platform/InstanceLock.h"
#include "platform/ini/IniFile.h"
#include "settings/Settings.h"
#include "shells/win32/dialog/ConfigForm.h"
#include "shells/win32/platform/ScreenSaverRunningFlag.h"
#include "shells/win32/platform/Win32CaptionRenderer.h"
#include "shells/win32/platform/Win32CursorDisplay.h"
#include "shells/win32/platform/Win32MainThread.h"
#include "shells/win32/platform/Win32PasswordCheck.h"
#include "shells/win32/platform/Win32PictureLoader.h"
#include "shells/win32/platform/Win32Registry.h"
#include "shells/win32/platform/Win32Timer.h"
#include "shells/win32/platform/WideText.h"
#include "shells/win32/platform/media/MciMediaPlayer.h"
#include "shells/win32/slideshow/FullscreenForm.h"
#include "shells/win32/slideshow/PreviewForm.h"
#include "slideshow/PictureWorker.h"
#include "startup/SaverMode.h"
#include "startup/SaverPassword.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

// The program file by its long name: the system may start a screensaver by its short (8.3)
// name, and the settings file is found by the program's name.
std::string ProgramFile()
{
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    std::wstring longName(::GetLongPathNameW(buffer.c_str(), nullptr, 0), L'\0');
    const DWORD length = ::GetLongPathNameW(buffer.c_str(), longName.data(), static_cast<DWORD>(longName.size()));
    if (length > 0 && length < longName.size()) {
        longName.resize(length);
        buffer = longName;
    }
    return platform::FromFileSystemPath(std::filesystem::path(buffer));
}

// What goes wrong before any window opens is said on the standard error, which a program started
// from a console or a test shows; the system's own start of a screensaver has none to show.
int ReportUsageError(const std::string& problem)
{
    std::cerr << "imagesaver: " << problem << '\n' << kUsageText;
    return 2;
}

// What keeps a run from starting once its mode is known: said on the standard error for a
// console, and in a message box, since a program started from the desktop has no console. A
// preview says it only on the standard error: it lives inside another program's window, and a
// box of its own would pop up over the display settings.
int ReportStartFailure(const std::string& problem)
{
    std::cerr << "imagesaver: " << problem << '\n';
    if (SaverMode != smPreview)
        ::MessageBoxW(nullptr, platform::Widened(problem, CP_UTF8).c_str(), L"imagesaver", MB_OK | MB_ICONERROR);
    return 1;
}

// Window handles keep to 32 bits, so that 32- and 64-bit programs can share them.
HWND ToWindow(TWindowHandle handle) { return reinterpret_cast<HWND>(static_cast<intptr_t>(handle)); }
TWindowHandle FromWindow(HWND window) { return static_cast<TWindowHandle>(reinterpret_cast<intptr_t>(window)); }

// The program's loop, until a window of the run asks it to end.
int RunMessageLoop()
{
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

// The services every saver window runs on, made once for the run.
struct TRunServices {
    platform::Win32MainThread mainThread;
    platform::SystemClock clock;
    platform::Win32TimerService timers;
    platform::Win32PictureLoader pictureLoader;
    platform::Win32CaptionRenderer captionRenderer;

    [[nodiscard]] TSaverWindowServices ForWindows()
    {
        return {mainThread, clock, timers, {&pictureLoader, &captionRenderer}};
    }
};

int RunFullScreen(TRunServices& services, const platform::Registry& registry)
{
    platform::ScreenSaverRunningFlag runningFlag;
    platform::Win32CursorDisplay cursorDisplay;
    platform::CursorCounter cursor(cursorDisplay);
    platform::Win32PasswordCheck passwordCheck;
    TSaverSystem saverSystem(runningFlag, cursor, registry, passwordCheck);
    platform::MciMediaPlayerService mediaPlayers;
    TMusicPlaylist music(services.timers, mediaPlayers);
    TFullscreenForm form(services.ForWindows(), saverSystem, &music);
    form.OnClosed = [] { ::PostQuitMessage(0); };
    form.ShowFullScreen();
    const int result = RunMessageLoop();
    if (PreviousForeground != 0)
        ::SetForegroundWindow(ToWindow(PreviousForeground));
    return result;
}

int RunPreview(TRunServices& services)
{
    TPreviewForm form(services.ForWindows(), ToWindow(ParentWindow));
    form.OnEnded = [] { ::PostQuitMessage(0); };
    form.FormShow();
    return RunMessageLoop();
}

int RunSettingsDialog()
{
    TDistributeConfigForm form;
    form.ShowModal();
    return 0;
}

} // namespace

int main()
{
    TStartOptions options;
    try {
        const std::vector<std::string> commandLine = platform::Utf8CommandLine();
        options = ParseStartOptions(std::span(commandLine).subspan(std::min<size_t>(commandLine.size(), 1)), nullptr);
    } catch (const TUsageError& error) {
        return ReportUsageError(error.what());
    }
    if (options.daemonWindow)
        return ReportUsageError("a screensaver daemon's window (-root, -window-id) exists only on X11");
    std::string programPath = ProgramFile();
    if (options.showSettingsFile) {
        const std::optional<std::string> showProgram = ProgramPathForSettingsFile(*options.showSettingsFile);
        if (!showProgram)
            return ReportUsageError(*options.showSettingsFile + " is not a settings file (NAME.002)");
        programPath = *showProgram;
    }

    std::optional<platform::InstanceLock> lock;
    try {
        lock = platform::InstanceLock::TryAcquire(kInstanceLockName);
        if (!lock)
            return 0; // another copy runs: end at once, in every mode
    } catch (const std::exception& error) {
        // Without the mutex the saver still runs; a second copy is merely not kept out.
        std::cerr << "imagesaver: " << error.what() << '\n';
    }

    ParseCommandLine(options.saverArgs, [] { return FromWindow(::GetForegroundWindow()); });

    platform::Win32Registry registry;
    try {
        LoadSettings({programPath, &registry, std::nullopt});
    } catch (const platform::TFileReadError& error) {
        return ReportStartFailure(error.what());
    }

    switch (SaverMode) {
    case smChangePassword:
        if (ParentWindow != 0)
            ChangeSaverPassword();
        return 0;
    case smDefault:
    case smConfig:
        return RunSettingsDialog();
    case smRun:
    case smPreview:
        break;
    }
    TRunServices services;
    return TPictureWorker::EndOfRun(SaverMode == smRun ? RunFullScreen(services, registry) : RunPreview(services));
}
