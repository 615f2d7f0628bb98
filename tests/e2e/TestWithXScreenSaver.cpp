// The saver run by the real XScreenSaver, from the line the README tells users to add to their
// ~/.xscreensaver, and by the command line its settings program previews a saver with.

#include "../TempFolder.h"
#include "Process.h"
#include "ScreenChecks.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kHostColour = 0xFF00FF;
constexpr uint32_t kOtherColour = 0x00FF00;

// The entry of the README's example for the "programs:" list of ~/.xscreensaver, without the
// "\n\" that continues the list.
std::string ReadmeProgramsLine()
{
    std::istringstream readme(ReadFileBytes(IMAGESAVER_README));
    for (std::string line; std::getline(readme, line);) {
        const size_t end = line.rfind("\\n\\");
        if (line.find("imagesaver ") != std::string::npos && end != std::string::npos)
            return line.substr(0, end);
    }
    return {};
}

// The README's entry with the program and the show after "--show" replaced by `program` and
// `settingsFile`; everything else stays as the README has it.
std::string ProgramsLineFor(const std::string& readmeLine, const std::string& program, const std::string& settingsFile)
{
    std::istringstream words(readmeLine);
    std::string line;
    for (std::string word, previous; words >> word; previous = word) {
        const std::string& replaced = word == "imagesaver" ? program : previous == "--show" ? settingsFile : word;
        line += (line.empty() ? "" : " ") + replaced;
    }
    return line;
}

std::string Hexadecimal(xcb_window_t window)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", window);
    return text;
}

// The process started as `program`, by whoever started it.
std::optional<pid_t> ProcessStartedAs(const std::string& program)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string commandLine = ReadFileBytes((entry.path() / "cmdline").string());
        if (commandLine.substr(0, commandLine.find('\0')) == program)
            return static_cast<pid_t>(std::stoi(name));
    }
    return std::nullopt;
}

// Whether the process has ended (a zombie that its parent has yet to collect counts as ended).
bool ProcessGone(pid_t process)
{
    const std::string stat = ReadFileBytes("/proc/" + std::to_string(process) + "/stat");
    const size_t state = stat.rfind(") ");
    return state == std::string::npos || stat.at(state + 2) == 'Z';
}

// The value of variable `name` in the environment the process was started with.
std::string EnvironmentOf(pid_t process, const std::string& name)
{
    std::istringstream environment(ReadFileBytes("/proc/" + std::to_string(process) + "/environ"));
    for (std::string variable; std::getline(environment, variable, '\0');) {
        if (variable.starts_with(name + "="))
            return variable.substr(name.size() + 1);
    }
    return {};
}

class XScreenSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramInstalled("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed: the end-to-end tests need it";
        // XScreenSaver refuses to run as root, so a root test runs it, and with it the saver,
        // as nobody; that user must reach the program and the show, so both are copied here.
        if (::geteuid() == 0) {
            const passwd* user = ::getpwnam("nobody");
            ASSERT_NE(user, nullptr) << "no user nobody to run XScreenSaver as";
            user_ = *user;
        }
        std::filesystem::permissions(folder.Path(), std::filesystem::perms::owner_all |
                                                        std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                                        std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
        std::filesystem::copy_file(IMAGESAVER_PROGRAM, Program());
        std::filesystem::copy(IMAGESAVER_DEMO_FOLDER, folder.Path() / "show", std::filesystem::copy_options::recursive);
        for (const char* name : {"home", "runtime"}) {
            std::filesystem::create_directories(folder.Path() / name);
            ::chmod((folder.Path() / name).c_str(), 0700);
            if (user_) {
                ASSERT_EQ(::chown((folder.Path() / name).c_str(), user_->pw_uid, user_->pw_gid), 0);
            }
        }
        display = std::make_unique<XDisplay>(Environment(""));
    }

    // Processes run as another user outlive the runuser that started them; what a test leaves
    // running is ended here, before the X server goes.
    void TearDown() override
    {
        if (daemon && daemon->Running()) {
            (void)XScreenSaverCommand({"-exit"});
            (void)daemon->WaitForExit(10s);
        }
        if (const std::optional<pid_t> saver = ProcessStartedAs(Program()))
            ::kill(*saver, SIGKILL);
    }

    [[nodiscard]] std::string Program() const { return (folder.Path() / "imagesaver").string(); }
    [[nodiscard]] std::string SettingsFile() const { return (folder.Path() / "show" / "Demo.002").string(); }

    // Neither the saver nor XScreenSaver may find the host's session or system bus.
    [[nodiscard]] std::vector<std::string> Environment(const std::string& displayName) const
    {
        std::vector<std::string> environment = PrivateEnvironment(folder.Path());
        environment.push_back("DISPLAY=" + displayName);
        return environment;
    }

    // `argv` run as the user XScreenSaver runs as, with exactly the test's environment and
    // `extraEnvironment`.
    [[nodiscard]] std::unique_ptr<Process> StartAsUser(const std::vector<std::string>& argv,
                                                       const std::vector<std::string>& extraEnvironment = {}) const
    {
        std::vector<std::string> environment = Environment(display->Name());
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<std::string> command;
        if (user_) {
            command = {"runuser", "-u", user_->pw_name, "--", "env", "-i"};
            command.insert(command.end(), environment.begin(), environment.end());
        }
        command.insert(command.end(), argv.begin(), argv.end());
        return std::make_unique<Process>(command, environment, folder.Path().string());
    }

    // The exit status of xscreensaver-command with `args`.
    [[nodiscard]] std::optional<int> XScreenSaverCommand(const std::vector<std::string>& args) const
    {
        std::vector<std::string> argv{"xscreensaver-command"};
        argv.insert(argv.end(), args.begin(), args.end());
        return StartAsUser(argv)->WaitForExit(10s);
    }

    TempFolder folder;
    std::optional<passwd> user_;
    std::unique_ptr<XDisplay> display;
    std::unique_ptr<Process> daemon;
};

// The README's line, as XScreenSaver 6 runs it: with its switches given two dashes.
TEST_F(XScreenSaverTest, RunsTheReadmesLineInsideItsWindow)
{
    if (!ProgramInstalled("xscreensaver") || !ProgramInstalled("xscreensaver-command"))
        GTEST_SKIP() << "XScreenSaver is not installed";
    const std::string readmeLine = ReadmeProgramsLine();
    ASSERT_NE(readmeLine, "") << "the README has no line for the programs: list";
    const std::string settings = "mode: one\nselected: 0\nlock: False\nsplash: False\nfade: False\nunfade: False\n"
                                 "programs: \\\n" +
                                 ProgramsLineFor(readmeLine, Program(), SettingsFile()) + " \\n\n";
    const std::string settingsFile = folder.Write("home/.xscreensaver", settings);
    if (user_) {
        ASSERT_EQ(::chown(settingsFile.c_str(), user_->pw_uid, user_->pw_gid), 0);
    }

    daemon = StartAsUser({"xscreensaver", "-no-splash"});
    // The daemon takes requests once it is up.
    ASSERT_TRUE(WaitUntil([&] { return XScreenSaverCommand({"-select", "1"}) == 0; }, 10s))
        << "XScreenSaver did not start the saver";
    std::optional<pid_t> saver;
    ASSERT_TRUE(WaitUntil([&] { return (saver = ProcessStartedAs(Program())).has_value(); }, 10s))
        << "XScreenSaver did not start the saver";

    // The show is drawn into XScreenSaver's window, which covers the screen and is black
    // without it; the saver has no window of its own at the top.
    const auto showDrawn = [&] {
        const XDisplay::Image screen = display->Screenshot();
        return CountPixels(screen, [](uint32_t p) { return !Near(p, 0, 8); }) > XDisplay::kWidth * XDisplay::kHeight / 2;
    };
    EXPECT_TRUE(WaitUntil(showDrawn, 10s)) << "the show does not appear";
    const xcb_window_t daemonWindow = std::strtoul(EnvironmentOf(*saver, "XSCREENSAVER_WINDOW").c_str(), nullptr, 0);
    ASSERT_NE(daemonWindow, 0u) << "XScreenSaver named no window";
    const std::vector<xcb_window_t> saverWindows = display->FindWindows("Screen Show");
    ASSERT_EQ(saverWindows.size(), 1u);
    EXPECT_EQ(display->Parent(saverWindows[0]), daemonWindow) << "the saver draws outside XScreenSaver's window";

    ASSERT_EQ(XScreenSaverCommand({"-deactivate"}), 0);
    const auto deactivated = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(*saver); }, 10s)) << "the saver outlived XScreenSaver's request";
    RecordProperty("saver_gone_after_deactivate_ms", MillisecondsSince(deactivated));
    ASSERT_EQ(XScreenSaverCommand({"-exit"}), 0);
    EXPECT_TRUE(daemon->WaitForExit(10s).has_value()) << "XScreenSaver did not exit";
}

// XScreenSaver's settings program previews a saver by running its line with "--window-id" added,
// while XSCREENSAVER_WINDOW may name another window: the preview window wins.
TEST_F(XScreenSaverTest, TheSettingsProgramsPreviewDrawsIntoThePreviewWindow)
{
    const xcb_window_t preview = display->CreateWindow(300, 200, 320, 240, kHostColour);
    const xcb_window_t other = display->CreateWindow(700, 200, 320, 240, kOtherColour);
    const std::unique_ptr<Process> saver =
        StartAsUser({Program(), "-root", "--show", SettingsFile(), "--window-id", Hexadecimal(preview)},
                    {"XSCREENSAVER_WINDOW=" + Hexadecimal(other)});
    const auto previewCovered = [&] {
        return CountPixels(display->Screenshot(300, 200, 320, 240), [](uint32_t p) { return Near(p, kHostColour); }) == 0;
    };
    EXPECT_TRUE(WaitUntil(previewCovered, 10s)) << "the show does not cover the preview window";
    EXPECT_EQ(CountPixels(display->Screenshot(700, 200, 320, 240), [](uint32_t p) { return !Near(p, kOtherColour); }), 0)
        << "the show is drawn into the window the environment names";
    // It ends as XScreenSaver ends it.
    const std::optional<pid_t> process = ProcessStartedAs(Program());
    ASSERT_TRUE(process.has_value()) << "the saver has ended";
    ::kill(*process, SIGTERM);
    EXPECT_EQ(saver->WaitForExit(10s), 0);
}

} // namespace
