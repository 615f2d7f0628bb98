#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/FileSystem.h"
#include "platform/IniRegistry.h"
#include "platform/InstanceLock.h"
#include "platform/qt/QtCaptionRenderer.h"
#include "platform/qt/QtCursorDisplay.h"
#include "platform/qt/QtMainThread.h"
#include "platform/qt/QtPictureLoader.h"
#include "platform/qt/QtTimer.h"
#include "settings/Settings.h"
#include "slideshow/FullscreenFormP.h"
#include "slideshow/PreviewFormP.h"
#include "slideshow/X11Windows.h"
#include "startup/DBusScreenSaverInhibitor.h"
#include "startup/SaverMode.h"
#include "startup/SaverPassword.h"

#include <QApplication>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The settings dialog is not part of this program yet; say so rather than pretend.
int ReportMissingDialog()
{
    std::cerr << "imagesaver: the settings dialog is not available in this build\n";
    return 1;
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

int RunFullScreen(TRunServices& services, const platform::Registry& registry)
{
    DBusScreenSaverInhibitor inhibitor;
    platform::QtCursorDisplay cursorDisplay;
    platform::CursorCounter cursor(cursorDisplay);
    TSaverSystem saverSystem(inhibitor, cursor, registry);
    // The music controller is not part of the program yet: the run is silent.
    TFullscreenForm form(services.ForWindows(), saverSystem, nullptr);
    form.OnClosed = [] { QCoreApplication::exit(0); };
    form.ShowFullScreen();
    const int result = QApplication::exec();
    if (PreviousForeground != 0)
        x11::ActivateWindow(static_cast<x11::WindowId>(PreviousForeground));
    return result;
}

int RunPreview(TRunServices& services)
{
    TPreviewForm form(services.ForWindows(), static_cast<x11::WindowId>(ParentWindow));
    // While a foreign window is known to Qt, quit() is ignored; exit() is not.
    form.OnHostGone = [] { QCoreApplication::exit(0); };
    form.show();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<platform::InstanceLock> lock;
    try {
        lock = platform::InstanceLock::TryAcquire(kInstanceLockName);
        if (!lock)
            return 0; // another copy runs: end at once, in every mode
    } catch (const std::exception& error) {
        // Without a lock file the saver still runs; a second copy is merely not kept out.
        std::cerr << "imagesaver: " << error.what() << '\n';
    }

    const std::string programPath = platform::ProgramPathFromArgv0(argc > 0 ? argv[0] : "imagesaver");
    QApplication application(argc, argv);
    // Each window decides when the run ends; the closing message must not end it early.
    QApplication::setQuitOnLastWindowClosed(false);

    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseCommandLine(args, [] { return static_cast<TWindowHandle>(x11::ActiveWindow()); });

    const platform::IniRegistry registry(platform::IniRegistry::DefaultStorePath());
    LoadSettings({programPath, &registry, std::nullopt});

    TRunServices services;
    switch (SaverMode) {
    case smChangePassword:
        if (ParentWindow != 0)
            ChangeSaverPassword();
        return 0;
    case smRun:
        return RunFullScreen(services, registry);
    case smPreview:
        return RunPreview(services);
    case smDefault:
    case smConfig:
        return ReportMissingDialog();
    }
    return 0;
}
