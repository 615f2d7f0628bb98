#include "music/MusicPlaylist.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/FileSystem.h"
#include "platform/IniRegistry.h"
#include "platform/InstanceLock.h"
#include "platform/ini/IniFile.h"
#include "settings/Settings.h"
#include "shells/qt/dialog/ImageConfigFormP.h"
#include "shells/qt/platform/QtCaptionRenderer.h"
#include "shells/qt/platform/QtCursorDisplay.h"
#include "shells/qt/platform/QtEndSignals.h"
#include "shells/qt/platform/QtMainThread.h"
#include "shells/qt/platform/QtPictureLoader.h"
#include "shells/qt/platform/QtTimer.h"
#include "shells/qt/platform/media/QtMediaPlayer.h"
#include "shells/qt/slideshow/DaemonFormP.h"
#include "shells/qt/slideshow/FullscreenFormP.h"
#include "shells/qt/slideshow/PreviewFormP.h"
#include "shells/qt/slideshow/X11Windows.h"
#include "shells/qt/startup/DBusScreenSaverInhibitor.h"
#include "shells/qt/startup/DBusSessionLocker.h"
#include "shells/qt/startup/GuiStart.h"
#include "slideshow/PictureWorker.h"
#include "startup/SaverMode.h"
#include "startup/SaverPassword.h"

#include <QApplication>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// Blocks from this size up are mapped rather than taken from the heap: a 1080p frame is 6 MB,
// while the heap's own many small blocks stay well below it.
constexpr int kMmapThreshold = 4 << 20;

int ReportUsageError(const std::string& problem)
{
    std::cerr << "imagesaver: " << problem << '\n' << kUsageText;
    return 2;
}

// The settings dialog is the run's only window; OK and Cancel both end the program. A request to
// end from the system is a Cancel: nothing is written, and any box the dialog has open goes too.
int RunSettingsDialog(platform::QtEndSignals& endSignals)
{
    TDistributeConfigForm form;
    endSignals.OnSignal = [&form](int) {
        form.reject();
        QCoreApplication::exit(0);
    };
    form.exec();
    return 0;
}

// The services every saver window runs on, made once for the run.
struct TRunServices {
    platform::QtMainThread mainThread;
    platform::SystemClock clock;
    platform::QtTimerService timers;
    platform::QtPictureLoader pictureLoader;
    platform::QtCaptionRenderer captionRenderer;

    [[nodiscard]] TSaverWindowServices ForWindows()
    {
        return {mainThread, clock, timers, {&pictureLoader, &captionRenderer}};
    }
};

int RunFullScreen(TRunServices& services, platform::QtEndSignals& endSignals, const platform::Registry& registry)
{
    DBusScreenSaverInhibitor desktopScreenSaver;
    x11::ScreenSaverSuspender serverBlanking;
    platform::ScreenSaverInhibitorList inhibitor({&desktopScreenSaver, &serverBlanking});
    platform::QtCursorDisplay cursorDisplay;
    platform::CursorCounter cursor(cursorDisplay);
    DBusSessionLocker sessionLocker;
    TSaverSystem saverSystem(inhibitor, cursor, registry, sessionLocker);
    platform::QtMediaPlayerService mediaPlayers;
    // The decoder library is looked up by its bare name, beside the program first.
    TMusicPlaylist music(services.timers, mediaPlayers);
    TFullscreenForm form(services.ForWindows(), saverSystem, &music);
    form.OnClosed = [] { QCoreApplication::exit(0); };
    // No one is there to read a closing message when the system ends the run; leaving the loop
    // also ends one that is already shown.
    endSignals.OnSignal = [&form](int) {
        form.EndWithoutMessage();
        QCoreApplication::exit(0);
    };
    form.ShowFullScreen();
    const int result = QApplication::exec();
    if (PreviousForeground != 0)
        x11::ActivateWindow(static_cast<x11::WindowId>(PreviousForeground));
    return result;
}

int RunPreview(TRunServices& services, platform::QtEndSignals& endSignals)
{
    TPreviewForm form(services.ForWindows(), static_cast<x11::WindowId>(ParentWindow));
    // While a foreign window is known to Qt, quit() is ignored; exit() is not.
    form.OnEnded = [] { QCoreApplication::exit(0); };
    endSignals.OnSignal = [&form](int) { form.close(); };
    form.show();
    return QApplication::exec();
}

// The daemon keeps input, the pointer, locking and the desktop's screensaver to itself: the run
// only draws, and ends when the daemon ends it or takes its window away.
int RunDaemon(TRunServices& services, platform::QtEndSignals& endSignals, uint32_t daemonWindow)
{
    const x11::WindowId root = x11::DefaultRootWindow();
    if (root == 0) {
        std::cerr << "imagesaver: a screensaver daemon's window needs an X11 display\n";
        return 1;
    }
    const x11::WindowId window = daemonWindow == TStartOptions::kRootWindow ? root : daemonWindow;
    std::optional<TDaemonForm> form;
    try {
        // Silent: a daemon may run a copy on each of its screens at once, and the session's
        // sound is its business, not ours.
        form.emplace(services.ForWindows(), window, nullptr);
    } catch (const std::runtime_error& error) {
        std::cerr << "imagesaver: " << error.what() << '\n';
        return 1;
    }
    form->OnEnded = [] { QCoreApplication::exit(0); };
    endSignals.OnSignal = [&form](int) { form->close(); };
    form->show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // Pictures, frames and the toolkit's images of several megabytes come and go at every picture,
    // in the main thread's heap and in each worker's. The heap would raise its threshold for
    // mapping to the size of the largest block freed and keep every smaller one after it,
    // fragmented, so a show's memory crept up for hours. With a fixed threshold every block this
    // large is mapped, and goes back to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    // The switches are read from the command line as given, before Qt could see any of it.
    char fallbackName[] = "imagesaver";
    char* programName = argc > 0 ? argv[0] : fallbackName;
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    TStartOptions options;
    try {
        options = ParseStartOptions(args, std::getenv("XSCREENSAVER_WINDOW"));
    } catch (const TUsageError& error) {
        return ReportUsageError(error.what());
    }
    std::string programPath;
    if (options.showSettingsFile) {
        const std::optional<std::string> showProgram = ProgramPathForSettingsFile(*options.showSettingsFile);
        if (!showProgram)
            return ReportUsageError(*options.showSettingsFile + " is not a settings file (NAME.002)");
        programPath = *showProgram;
    } else {
        programPath = platform::ProgramPathFromArgv0(programName);
    }

    // A daemon may run a copy in each of its windows at once; it keeps its copies apart itself.
    std::optional<platform::InstanceLock> lock;
    if (!options.daemonWindow) {
        try {
            lock = platform::InstanceLock::TryAcquire(kInstanceLockName);
            if (!lock)
                return 0; // another copy runs: end at once, in every mode
        } catch (const std::exception& error) {
            // Without a lock file the saver still runs; a second copy is merely not kept out.
            std::cerr << "imagesaver: " << error.what() << '\n';
        }
    }

    TGuiStart gui(programName);
    // Only a full-screen run asks for the window in front, and it needs the GUI anyway.
    if (!options.daemonWindow)
        ParseCommandLine(options.saverArgs,
                         [&] { return gui.Start() ? static_cast<TWindowHandle>(x11::ActiveWindow()) : 0; });

    std::optional<platform::IniRegistry> registry;
    try {
        registry.emplace(platform::IniRegistry::DefaultStorePath());
        LoadSettings({programPath, &*registry, std::nullopt});
    } catch (const platform::TFileReadError& error) {
        std::cerr << "imagesaver: " << error.what() << '\n';
        return 1;
    }

    if (!options.daemonWindow && SaverMode == smChangePassword) {
        if (ParentWindow != 0)
            ChangeSaverPassword();
        return 0;
    }
    // Every other mode opens a window.
    if (options.daemonWindow || SaverMode == smPreview)
        gui.PreferX11();
    if (!gui.Start()) {
        std::cerr << "imagesaver: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n";
        return 1;
    }
    TRunServices services;
    platform::QtEndSignals endSignals;
    if (options.daemonWindow)
        return TPictureWorker::EndOfRun(RunDaemon(services, endSignals, *options.daemonWindow));
    switch (SaverMode) {
    case smRun:
        return TPictureWorker::EndOfRun(RunFullScreen(services, endSignals, *registry));
    case smPreview:
        return TPictureWorker::EndOfRun(RunPreview(services, endSignals));
    case smDefault:
    case smConfig:
        return RunSettingsDialog(endSignals);
    case smChangePassword:
        break; // handled above: it opens no window
    }
    return 0;
}
