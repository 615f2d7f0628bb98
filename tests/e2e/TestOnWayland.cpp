// The saver on a Wayland desktop (weston without a screen), and on displays that cannot be
// opened at all.

#include "../NullSound.h"
#include "../TempFolder.h"
#include "Process.h"
#include "ScreenChecks.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kHostColour = 0xFF00FF;
// A background colour that neither the demo pictures nor weston's desktop show, in place of the
// demo show's background picture, so that its appearance means the saver's window is up.
constexpr uint32_t kBackground = 0x203040; // as the settings file stores it: 0x403020
constexpr const char* kBackgroundSettings = "\nBackgroundColor=4206624\r\nBack_Mode_UseColor=1\r";
constexpr int kWestonWidth = 640;
constexpr int kWestonHeight = 480;
constexpr const char* kWestonSocket = "imagesaver-test";

// An X display number that no server answers on.
std::string UnusedDisplay()
{
    int number = 5999;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        --number;
    return ":" + std::to_string(number);
}

class WaylandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"runtime", "home", "config", "shots"})
            std::filesystem::create_directories(folder.Path() / name);
        ::chmod((folder.Path() / "runtime").c_str(), 0700);
        WriteNullSoundSettings(folder.Path() / "home");
        std::filesystem::copy(IMAGESAVER_DEMO_FOLDER, folder.Path() / "show", std::filesystem::copy_options::recursive);
        // The settings file has Windows line ends; the lines are matched up to them.
        std::string settings = ReadFileBytes(SettingsFile());
        const std::string demoBackground = "\nBackgroundColor=3355443\r\nBack_Mode_UseColor=0\r";
        const size_t at = settings.find(demoBackground);
        ASSERT_NE(at, std::string::npos) << "the demo show's background lines have changed";
        folder.Write("show/Demo.002", settings.replace(at, demoBackground.size(), kBackgroundSettings));
    }

    [[nodiscard]] std::string SettingsFile() const { return (folder.Path() / "show" / "Demo.002").string(); }

    void TearDown() override
    {
        processes.clear();
        if (weston_) {
            ::kill(weston_->Id(), SIGTERM);
            EXPECT_TRUE(weston_->WaitForExit(10s).has_value()) << "weston did not end";
        }
    }

    // No display at all, and none of the host's buses; `extra` adds to it.
    [[nodiscard]] std::vector<std::string> Environment(const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> environment = PrivateEnvironment(folder.Path());
        environment.insert(environment.end(), extra.begin(), extra.end());
        return environment;
    }

    // The demo show's saver with `args`; it lives until the end of the test.
    Process* StartSaver(const std::vector<std::string>& args, const std::vector<std::string>& environment)
    {
        std::vector<std::string> argv{IMAGESAVER_PROGRAM, "--show", SettingsFile()};
        argv.insert(argv.end(), args.begin(), args.end());
        processes.push_back(std::make_unique<Process>(argv, environment, folder.Path().string()));
        return processes.back().get();
    }

    // Starts weston without a screen, with a screenshot tool; false when it does not come up.
    [[nodiscard]] bool StartWeston()
    {
        const std::string log = folder.Write("weston.log", "");
        const int logFile = ::open(log.c_str(), O_WRONLY);
        weston_ = std::make_unique<Process>(
            std::vector<std::string>{"weston", "--backend=headless-backend.so", "--use-pixman",
                                     "--width=" + std::to_string(kWestonWidth),
                                     "--height=" + std::to_string(kWestonHeight),
                                     std::string("--socket=") + kWestonSocket, "--debug"},
            Environment(), folder.Path().string(), logFile, logFile);
        ::close(logFile);
        return WaitUntil([&] { return std::filesystem::exists(folder.Path() / "runtime" / kWestonSocket); }, 10s);
    }

    // What weston shows, taken by its screenshot tool.
    [[nodiscard]] std::optional<XDisplay::Image> WestonScreenshot()
    {
        const std::filesystem::path shots = folder.Path() / "shots";
        std::filesystem::remove_all(shots);
        std::filesystem::create_directories(shots);
        Process tool({"weston-screenshooter"}, Environment({std::string("WAYLAND_DISPLAY=") + kWestonSocket}),
                     shots.string());
        if (tool.WaitForExit(10s) != 0)
            return std::nullopt;
        for (const auto& file : std::filesystem::directory_iterator(shots)) {
            const QImage shot = QImage(QString::fromStdString(file.path().string())).convertToFormat(QImage::Format_RGB32);
            XDisplay::Image image{shot.width(), shot.height(), {}};
            for (int y = 0; y < shot.height(); ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(shot.constScanLine(y));
                for (int x = 0; x < shot.width(); ++x)
                    image.pixels.push_back(row[x] & 0xFFFFFF);
            }
            return image;
        }
        return std::nullopt;
    }

    TempFolder folder;
    std::vector<std::unique_ptr<Process>> processes;

private:
    std::unique_ptr<Process> weston_;
};

// Qt ends a program with an abort where it cannot open the display it is pointed at; every mode
// that opens a window says why in one line instead, and ends with status 1.
TEST_F(WaylandTest, WindowModesWhoseDisplayCannotBeOpenedSayWhyInOneLine)
{
    const struct {
        const char* what;
        std::vector<std::string> environment;
    } displays[] = {
        {"no platform plugin", {"QT_QPA_PLATFORM=no-such-platform"}},
        {"no X server", {"DISPLAY=" + UnusedDisplay()}},
        {"no Wayland compositor", {"WAYLAND_DISPLAY=no-compositor-here"}},
        {"no Wayland compositor, asked for by name", {"WAYLAND_DISPLAY=no-compositor-here", "QT_QPA_PLATFORM=wayland"}},
    };
    const std::vector<std::string> modes[] = {{"/s"}, {"/c"}, {"/p", "4711"}, {"-window-id", "4711"}};
    for (const auto& [what, display] : displays) {
        for (const std::vector<std::string>& mode : modes) {
            SCOPED_TRACE(std::string(what) + ", " + mode[0]);
            const std::string errors = folder.Write("errors.txt", "");
            const int errorFile = ::open(errors.c_str(), O_WRONLY);
            std::vector<std::string> argv{IMAGESAVER_PROGRAM, "--show", SettingsFile()};
            argv.insert(argv.end(), mode.begin(), mode.end());
            Process saver(argv, Environment(display), folder.Path().string(), -1, errorFile);
            ::close(errorFile);
            EXPECT_EQ(saver.WaitForExit(10s), 1);
            const std::string message = ReadFileBytes(errors);
            EXPECT_TRUE(message.starts_with("imagesaver: ")) << message;
            EXPECT_EQ(std::ranges::count(message, '\n'), 1) << message;
        }
    }
}

// With Qt's Wayland plugin the saver runs full screen on a Wayland desktop of its own, and a
// signal ends it as it ends every mode.
TEST_F(WaylandTest, RunsFullScreenNativelyUnderWeston)
{
    if (!ProgramInstalled("weston") || !ProgramInstalled("weston-screenshooter"))
        GTEST_SKIP() << "weston is not installed";
    ASSERT_TRUE(StartWeston()) << "weston did not come up: " << ReadFileBytes((folder.Path() / "weston.log").string());
    Process* saver = StartSaver({"/s"}, Environment({std::string("WAYLAND_DISPLAY=") + kWestonSocket,
                                                     "QT_QPA_PLATFORM=wayland"}));
    // The show's background fills the screen's corners, over weston's panel and desktop, from the
    // moment its window is up until a picture of the screen's shape comes.
    const auto showCoversTheScreen = [&] {
        const std::optional<XDisplay::Image> screen = WestonScreenshot();
        return screen && Near(screen->At(0, 0), kBackground, 4) &&
               Near(screen->At(kWestonWidth - 1, kWestonHeight - 1), kBackground, 4);
    };
    EXPECT_TRUE(WaitUntil(showCoversTheScreen, 10s)) << "the show does not cover weston's desktop";
    ASSERT_TRUE(saver->Running());
    ::kill(saver->Id(), SIGTERM);
    EXPECT_EQ(saver->WaitForExit(5s), 0) << "not ended, or not ended as a key press would";
}

// A window that a daemon or a settings program names by its id is an X11 window, also in a
// Wayland session where Qt would otherwise choose the compositor: the saver draws into it there.
TEST_F(WaylandTest, ModesThatDrawIntoAnX11WindowUseX11InAWaylandSession)
{
    if (!ProgramInstalled("weston"))
        GTEST_SKIP() << "weston is not installed";
    if (!ProgramInstalled("Xvfb"))
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(StartWeston()) << "weston did not come up: " << ReadFileBytes((folder.Path() / "weston.log").string());
    XDisplay display(Environment());
    const xcb_window_t host = display.CreateWindow(300, 200, 320, 240, kHostColour);
    const std::vector<std::string> session = Environment(
        {"DISPLAY=" + display.Name(), std::string("WAYLAND_DISPLAY=") + kWestonSocket, "XDG_SESSION_TYPE=wayland"});
    const std::vector<std::string> modes[] = {{"-window-id", std::to_string(host)}, {"/p", std::to_string(host)}};
    for (const std::vector<std::string>& mode : modes) {
        SCOPED_TRACE(mode[0]);
        Process* saver = StartSaver(mode, session);
        EXPECT_TRUE(WaitUntil([&] { return CountPixels(display.Screenshot(300, 200, 320, 240), [](uint32_t p) {
                                               return Near(p, kHostColour);
                                           }) == 0; },
                              10s))
            << "the show does not cover the X11 window";
        EXPECT_TRUE(saver->Running());
        processes.clear();
    }
}

} // namespace
