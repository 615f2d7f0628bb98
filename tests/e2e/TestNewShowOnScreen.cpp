// A show made by imagesaver-tool new, run by the real program from the very commands the tool
// prints for the user to paste.

#include "../TempFolder.h"
#include "Process.h"
#include "ScreenChecks.h"
#include "XDisplay.h"
#include "platform/gfx/Color.h"
#include "shells/qt/tools/QtToolServices.h"
#include "tools/ImageFiles.h"
#include "tools/NewCommand.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The one picture of the show, in a colour that neither the show's black background nor the X
// server's empty screen has.
constexpr uint32_t kPictureColour = 0xE01870;
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 360;

class NewShowOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramInstalled("Xvfb") || !ProgramInstalled("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are not both installed: the end-to-end tests need them";
        for (const char* name : {"runtime", "home", "config"})
            std::filesystem::create_directories(folder.Path() / name);
        ::chmod((folder.Path() / "runtime").c_str(), 0700);
        // The tool reads the same registry store as the saver it starts.
        ::setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
        std::filesystem::create_directories(folder.Path() / "Trip photos");
        WriteImageFile(services, (folder.Path() / "Trip photos" / "día 1.bmp").string(),
                       gfx::Bitmap(kPictureWidth, kPictureHeight, gfx::MakeColor(0xE0, 0x18, 0x70)));
        display = std::make_unique<XDisplay>(PrivateEnvironment(folder.Path()));
    }

    // Makes the show "Trip" of the picture folder and returns what the tool printed.
    std::string NewShow()
    {
        const std::vector<std::string> args = {"Trip", "--pictures", (folder.Path() / "Trip photos").string(),
                                               "--into", (folder.Path() / "my shows").string()};
        testing::internal::CaptureStdout();
        const int status = RunNewCommandIn(args, {IMAGESAVER_PROGRAM, {}}, services);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0);
        return printed;
    }

    // The command the tool printed under `heading`, run by the shell as the user's paste would be.
    Process* RunPrinted(const std::string& printed, const std::string& heading)
    {
        std::istringstream lines(printed);
        std::string line;
        while (std::getline(lines, line) && !line.starts_with(heading)) {
        }
        std::getline(lines, line);
        EXPECT_FALSE(line.empty()) << "nothing printed under " << heading << " in\n" << printed;
        std::vector<std::string> environment = PrivateEnvironment(folder.Path());
        environment.insert(environment.end(), {"DISPLAY=" + display->Name(), "QT_QPA_PLATFORM=xcb"});
        processes.push_back(std::make_unique<Process>(std::vector<std::string>{"/bin/sh", "-c", "exec" + line},
                                                      environment, folder.Path().string()));
        return processes.back().get();
    }

    void Input(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> environment = PrivateEnvironment(folder.Path());
        environment.push_back("DISPLAY=" + display->Name());
        Process tool(argv, environment);
        ASSERT_EQ(tool.WaitForExit(10s), 0) << "xdotool failed";
    }

    TQtToolServices services;
    TempFolder folder;
    std::unique_ptr<XDisplay> display;
    std::vector<std::unique_ptr<Process>> processes;
};

TEST_F(NewShowOnScreenTest, RunsFullScreenAndShowsItsPicture)
{
    Process* saver = RunPrinted(NewShow(), "Watch it");
    const auto middleIsThePicture = [&] {
        return Near(display->Screenshot(XDisplay::kWidth / 2, XDisplay::kHeight / 2, 1, 1).At(0, 0), kPictureColour);
    };
    EXPECT_TRUE(WaitUntil(middleIsThePicture, 10s)) << "the show's picture did not appear";
    // Full screen: the show's black background reaches every corner, where an empty X screen
    // has its pattern of black and white.
    const XDisplay::Image screen = display->Screenshot();
    for (const auto& [x, y] : {std::pair{0, 0}, {XDisplay::kWidth - 1, 0}, {0, XDisplay::kHeight - 1},
                               {XDisplay::kWidth - 1, XDisplay::kHeight - 1}})
        EXPECT_EQ(screen.At(x, y), 0x000000u) << x << "," << y;
    Input({"key", "space"});
    EXPECT_EQ(saver->WaitForExit(10s), 0);
}

// The dialog opens on the new show, and OK keeps its lists, which come first in the file, and
// its title. (OK does change one key: the dialog hides its caption box for a show without a
// caption, and a hidden box turns captions off for good.)
TEST_F(NewShowOnScreenTest, SettingsDialogOpensOnItAndOkKeepsItsFile)
{
    const std::string printed = NewShow();
    const std::string settingsFile = (folder.Path() / "my shows" / "Trip" / "Trip.002").string();
    const auto lists = [&] {
        const std::string file = ReadFileBytes(settingsFile);
        return file.substr(0, file.find("[Set]"));
    };
    const std::string before = lists();
    ASSERT_TRUE(before.starts_with("[Pictures]")) << before;
    Process* dialog = RunPrinted(printed, "Change its settings");
    xcb_window_t window = 0;
    ASSERT_TRUE(WaitUntil([&] { return (window = display->FindWindow("Image Saver Setting")) != 0; }, 10s))
        << "no dialog";
    // The window is found as soon as it exists; give it a moment to be mapped and take input.
    std::this_thread::sleep_for(SlowBuildAllowance(500ms));
    // The OK button of the borderless 442 x 342 dialog in the middle of the screen.
    constexpr int kLeft = (XDisplay::kWidth - 442) / 2;
    constexpr int kTop = (XDisplay::kHeight - 342) / 2;
    Input({"mousemove", std::to_string(kLeft + 301), std::to_string(kTop + 317), "click", "1"});
    ASSERT_EQ(dialog->WaitForExit(10s), 0);
    EXPECT_EQ(lists(), before);
    EXPECT_NE(ReadFileBytes(settingsFile).find("\r\nScrName=Trip\r\n"), std::string::npos);
}

} // namespace
