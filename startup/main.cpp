#include "platform/FileSystem.h"
#include "platform/IniRegistry.h"
#include "platform/InstanceLock.h"
#include "settings/Settings.h"
#include "startup/SaverMode.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The windows of the saver are not part of this program yet; say so rather than pretend.
int ReportMissingWindow(const char* window)
{
    std::cerr << "imagesaver: the " << window << " is not available in this build\n";
    return 1;
}

int ListShow()
{
    std::cout << "The show \"" << SaverName << "\" would play " << Settings.Pictures.size() << " pictures:\n";
    for (const std::string& picture : Settings.Pictures)
        std::cout << "  " << picture << '\n';
    return ReportMissingWindow("full-screen window");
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

    const std::vector<std::string> args(argv + 1, argv + argc);
    ParseCommandLine(args, [] { return TWindowHandle{0}; });

    const platform::IniRegistry registry(platform::IniRegistry::DefaultStorePath());
    LoadSettings({platform::ProgramPathFromArgv0(argc > 0 ? argv[0] : "imagesaver"), &registry, std::nullopt});

    switch (SaverMode) {
    case smChangePassword:
        if (ParentWindow != 0)
            ChangeSaverPassword();
        return 0;
    case smRun:
        return ListShow();
    case smPreview:
        return ReportMissingWindow("preview window");
    case smDefault:
    case smConfig:
        return ReportMissingWindow("settings dialog");
    }
    return 0;
}
