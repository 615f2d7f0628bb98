// The real program on a private X server: what a user sees and does.

#include "../NullSound.h"
#include "../PulseServer.h"
#include "../TempFolder.h"
#include "../TestData.h"
#include "Process.h"
#include "ScreenChecks.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A colour no demo picture shows, so that its appearance means the saver's window is up.
constexpr uint32_t kBackground = 0x203040; // as the settings file stores it: 0x403020
constexpr const char* kBackgroundSetting = "4206624";
constexpr uint32_t kHostColour = 0xFF0000;

class SaverOnScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramInstalled("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed: the end-to-end tests need it";
        if (!ProgramInstalled("xdotool"))
            GTEST_SKIP() << "xdotool is not installed: the end-to-end tests need it for input";
        for (const char* name : {"runtime", "home", "config", "show"})
            std::filesystem::create_directories(folder.Path() / name);
        ::chmod((folder.Path() / "runtime").c_str(), 0700);
        std::filesystem::create_symlink(IMAGESAVER_PROGRAM, folder.Path() / "show" / "Show");
        display = std::make_unique<XDisplay>(Environment(""));
    }

    void TearDown() override
    {
        // A failing test leaves its last screenshot behind for a look.
        if (HasFailure() && display) {
            const std::string shot = std::filesystem::temp_directory_path() /
                                     (std::string("imagesaver-e2e-") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ppm");
            display->Screenshot().Save(shot);
            std::cerr << "screen at the failure: " << shot << '\n';
        }
    }

    std::vector<std::string> Environment(const std::string& displayName) const
    {
        std::vector<std::string> environment = PrivateEnvironment(folder.Path(), checkLeaks);
        environment.insert(environment.end(), {"DISPLAY=" + displayName, "QT_QPA_PLATFORM=xcb"});
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        return environment;
    }

    // The show's settings file: the demo pictures and captions, and `extra` lines for "[Set]".
    void WriteShow(const std::string& extraSet = "", const std::string& pictures = "sunset.jpg")
    {
        const std::string demo = IMAGESAVER_DEMO_FOLDER;
        folder.Write("show/Show.002", "[Set]\nImageInterval=1\nEffectSpeed=1\nBackgroundColor=" +
                                          std::string(kBackgroundSetting) + "\nBack_Mode_UseColor=1\n" +
                                          extraSet +
                                          "[Caption]\nPosition=3\nFontName=DejaVu Sans\nFontSize=28\n"
                                          "FontBold=1\nFontColor=65280\n"
                                          "[Pictures]\n" + demo + "/pictures/" + pictures + "=1\n"
                                          "[captions]\nsunset.jpg=Sunset over the bay\n");
    }

    // The saver lives until the end of the test, after TearDown has looked at the screen.
    Process* StartSaver(const std::vector<std::string>& args)
    {
        processes.push_back(std::make_unique<Process>(SaverCommand(args), Environment(display->Name()),
                                                      (folder.Path() / "show").string()));
        return processes.back().get();
    }

    static std::vector<std::string> SaverCommand(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"./Show"};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    void StartWindowManager()
    {
        processes.push_back(
            std::make_unique<Process>(std::vector<std::string>{"openbox"}, Environment(display->Name())));
        ASSERT_TRUE(WaitUntil([&] { return display->WindowManagerRunning(); }, 10s))
            << "the window manager did not come up";
    }

    // The saver's top-level window of that title, once it has one.
    [[nodiscard]] xcb_window_t WaitForWindow(const std::string& title)
    {
        xcb_window_t window = 0;
        WaitUntil([&] { return (window = display->FindWindow(title)) != 0; }, 10s);
        return window;
    }

    void Input(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), args.begin(), args.end());
        Process tool(argv, Environment(display->Name()));
        ASSERT_EQ(tool.WaitForExit(10s), 0) << "xdotool failed";
    }

    // The saver's window is up once its background colour covers the screen's corner.
    [[nodiscard]] bool WaitForSaverWindow()
    {
        return WaitUntil([&] { return Near(display->Screenshot(0, 0, 4, 4).At(0, 0), kBackground, 4); }, 10s);
    }

    // Whether a picture, rather than the background colour, fills the middle of the screen within
    // a wait long enough for a slow or sanitized build.
    [[nodiscard]] bool WaitForPictureInTheMiddle()
    {
        return WaitUntil(
            [&] { return !Near(display->Screenshot(XDisplay::kWidth / 2, XDisplay::kHeight / 2, 1, 1).At(0, 0), kBackground); },
            10s);
    }

    // Runs a full-screen saver and waits for its window; the test fails if it does not come.
    Process* StartFullScreen()
    {
        Process* saver = StartSaver({"/s"});
        EXPECT_TRUE(WaitForSaverWindow()) << "no saver window";
        return saver;
    }

    TempFolder folder;
    // Further variables for the programs the test starts.
    std::vector<std::string> extraEnvironment;
    std::unique_ptr<XDisplay> display;
    std::vector<std::unique_ptr<Process>> processes;
    // Whether a sanitized program checks for leaks when it ends.
    bool checkLeaks = true;
};

// The first picture comes 100 ms after the window, brought in by a transition of a few ms, so a
// picture and its caption are normally on screen well within a second. The tests wait longer so
// that a slow machine (or a sanitizer build) does not fail them, and record how long it took.
TEST_F(SaverOnScreenTest, PictureIsOnScreen)
{
    WriteShow();
    StartFullScreen();
    const auto start = std::chrono::steady_clock::now();
    const bool pictureShown = WaitForPictureInTheMiddle();
    EXPECT_TRUE(pictureShown) << "no picture in the middle of the screen";
    RecordProperty("picture_after_ms", MillisecondsSince(start));
}

TEST_F(SaverOnScreenTest, CaptionIsOnScreen)
{
    WriteShow();
    StartFullScreen();
    // The caption is pure green, which the picture does not contain; it sits in the lowest
    // quarter of the screen.
    const auto captionPixels = [&] {
        const XDisplay::Image bottom = display->Screenshot(0, XDisplay::kHeight * 3 / 4, XDisplay::kWidth,
                                                            XDisplay::kHeight / 4);
        return CountPixels(bottom, [](uint32_t p) { return Near(p, 0x00FF00, 60); });
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return captionPixels() > 200; }, 10s)) << "no caption";
    RecordProperty("caption_after_ms", MillisecondsSince(start));
}

TEST_F(SaverOnScreenTest, KeyPressEndsTheSaver)
{
    WriteShow();
    Process* saver = StartFullScreen();
    Input({"key", "a"});
    EXPECT_EQ(saver->WaitForExit(5s), 0);
}

TEST_F(SaverOnScreenTest, ClickEndsTheSaverAndGoesNoFurther)
{
    WriteShow();
    // A window of another program lies under the saver, where the click lands.
    const xcb_window_t below = display->CreateWindow(100, 100, 200, 200, kHostColour);
    Process* saver = StartFullScreen();
    (void)display->ButtonPressArrived();
    Input({"mousemove", "150", "150", "click", "1"});
    EXPECT_EQ(saver->WaitForExit(5s), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(display->ButtonPressArrived()) << "the click reached the window below";
    display->DestroyWindow(below);
}

TEST_F(SaverOnScreenTest, WithOnlyEscKeyExitOnlyEscEndsTheSaver)
{
    WriteShow("OnlyEscKeyExit=1\nMousePress=1\nMouseMove=1\n");
    Process* saver = StartFullScreen();
    Input({"key", "a", "Return", "space"});
    Input({"mousemove", "10", "10", "click", "1", "mousemove", "600", "400", "mousemove", "50", "600"});
    for (int move = 0; move < 10; ++move)
        Input({"mousemove", std::to_string(100 + move * 40), "300"});
    EXPECT_FALSE(saver->WaitForExit(500ms)) << "ended by something other than Esc";
    Input({"key", "Escape"});
    EXPECT_EQ(saver->WaitForExit(5s), 0);
}

// Switches that Qt would take for its own options reach the saver: any letter but A, C or P runs
// it full screen.
TEST_F(SaverOnScreenTest, SwitchesThatQtKnowsAreTheSavers)
{
    WriteShow();
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-reverse"}, {"-session", "x"}}) {
        SCOPED_TRACE(args[0]);
        Process* saver = StartSaver(args);
        ASSERT_TRUE(WaitForSaverWindow()) << "no full-screen run";
        Input({"key", "a"});
        EXPECT_EQ(saver->WaitForExit(5s), 0);
    }
}

TEST_F(SaverOnScreenTest, SaverWindowsStayOutOfTheTaskbar)
{
    if (!ProgramInstalled("openbox"))
        GTEST_SKIP() << "openbox is not installed: the taskbar test needs a window manager";
    StartWindowManager();
    WriteShow();
    const auto skipsTaskbarAndPager = [&](xcb_window_t window) {
        const std::vector<std::string> states = display->WindowStates(window);
        return std::ranges::count(states, "_NET_WM_STATE_SKIP_TASKBAR") == 1 &&
               std::ranges::count(states, "_NET_WM_STATE_SKIP_PAGER") == 1;
    };
    Process* saver = StartFullScreen();
    const xcb_window_t fullScreen = WaitForWindow("Screen Show");
    ASSERT_NE(fullScreen, 0u);
    // The window is found by its title as soon as it exists; the states come with its showing.
    EXPECT_TRUE(WaitUntil([&] { return skipsTaskbarAndPager(fullScreen); }, 5s)) << "the full-screen window";
    Input({"key", "a"});
    ASSERT_EQ(saver->WaitForExit(5s), 0);

    StartSaver({"/p", "xyz"});
    const xcb_window_t preview = WaitForWindow("PreviewForm");
    ASSERT_NE(preview, 0u);
    EXPECT_TRUE(WaitUntil([&] { return skipsTaskbarAndPager(preview); }, 5s)) << "the preview window";
}

// Where no desktop answers the running flag, the X server's own screen saver would blank the
// screen over the slideshow.
TEST_F(SaverOnScreenTest, ServerBlankingWaitsWhileTheSaverRuns)
{
    WriteShow();
    display->SetScreenSaverTimeout(1);
    Process* saver = StartFullScreen();
    std::this_thread::sleep_for(2500ms);
    EXPECT_FALSE(display->ScreenSaverActive()) << "the server blanked the running saver";
    Input({"key", "a"});
    ASSERT_EQ(saver->WaitForExit(5s), 0);
    EXPECT_TRUE(WaitUntil([&] { return display->ScreenSaverActive(); }, 5s)) << "the server's blanking stays off";
}

// Without a display only the modes that open a window fail, each with one line saying why.
TEST_F(SaverOnScreenTest, ModesWithoutAWindowNeedNoDisplay)
{
    WriteShow();
    std::vector<std::string> environment;
    for (const std::string& variable : Environment(""))
        if (!variable.starts_with("DISPLAY=") && !variable.starts_with("QT_QPA_PLATFORM="))
            environment.push_back(variable);
    const struct {
        std::vector<std::string> args;
        bool opensWindow;
    } cases[] = {
        {{"/a", "4711"}, false}, {{"/a", "xyz"}, false}, {{"/s"}, true}, {{"/p", "4711"}, true}};
    for (const auto& [args, opensWindow] : cases) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        const std::string errors = folder.Write("errors.txt", "");
        const int errorFile = ::open(errors.c_str(), O_WRONLY);
        Process saver(SaverCommand(args), environment, (folder.Path() / "show").string(), -1, errorFile);
        ::close(errorFile);
        const std::optional<int> exitCode = saver.WaitForExit(10s);
        ASSERT_TRUE(exitCode.has_value()) << "still running";
        const std::string message = ReadFileBytes(errors);
        if (opensWindow) {
            EXPECT_NE(*exitCode, 0);
            EXPECT_EQ(std::ranges::count(message, '\n'), 1) << message;
        } else {
            EXPECT_EQ(*exitCode, 0);
            EXPECT_EQ(message, "");
        }
    }
}

TEST_F(SaverOnScreenTest, ClosingMessageAppearsWhenTheShowHasOne)
{
    if (!ProgramInstalled("openbox"))
        GTEST_SKIP() << "openbox is not installed: the message box test needs a window manager";
    StartWindowManager();
    WriteShow("nagText=Thanks for watching$$Line two$$Line three\n");
    Process* saver = StartFullScreen();
    Input({"key", "a"});
    // The run waits for the message to be acknowledged: a light box in the middle of the screen.
    const auto boxShown = [&] {
        const XDisplay::Image middle = display->Screenshot(XDisplay::kWidth / 2 - 40, XDisplay::kHeight / 2 - 10, 80, 20);
        return CountPixels(middle, [](uint32_t p) { return Near(p, 0xEFEFEF, 40); }) > 400;
    };
    EXPECT_TRUE(WaitUntil(boxShown, 5s)) << "no closing message";
    EXPECT_TRUE(saver->Running());
    Input({"key", "Return"});
    EXPECT_EQ(saver->WaitForExit(5s), 0);
}

TEST_F(SaverOnScreenTest, PreviewDrawsInsideItsHostAndEndsWithIt)
{
    WriteShow();
    const xcb_window_t host = display->CreateWindow(300, 200, 152, 112, kHostColour);
    Process* saver = StartSaver({"/p", std::to_string(host)});
    const auto hostCovered = [&] {
        const XDisplay::Image inside = display->Screenshot(300, 200, 152, 112);
        return CountPixels(inside, [](uint32_t p) { return Near(p, kHostColour); }) == 0 &&
               CountPixels(inside, [](uint32_t p) { return !Near(p, 0, 8); }) > 1000;
    };
    EXPECT_TRUE(WaitUntil(hostCovered, 5s)) << "the preview does not cover its host with a picture";
    // Nothing outside the host is drawn on.
    EXPECT_EQ(display->Screenshot(460, 200, 1, 1).At(0, 0), display->Screenshot(600, 600, 1, 1).At(0, 0));

    // The preview keeps its size when the host grows: the host shows beyond it.
    display->ResizeWindow(host, 400, 300);
    EXPECT_TRUE(WaitUntil([&] { return Near(display->Screenshot(300 + 350, 200 + 250, 1, 1).At(0, 0), kHostColour); },
                          5s));

    display->DestroyWindow(host);
    // It notices within a quarter of a second; the margin is for slow machines.
    EXPECT_EQ(saver->WaitForExit(5s), 0) << "the preview outlived its host";
}

// A preview shows its first picture as soon as it has its size, every time. The interval is
// long, so that a first picture that is lost leaves the host on the background colour for the
// whole wait, however slow the machine.
TEST_F(SaverOnScreenTest, PreviewShowsItsFirstPictureEveryTime)
{
    WriteShow("ImageInterval=60\nAllowReverseTransition=1\n");
    const xcb_window_t host = display->CreateWindow(300, 200, 320, 240, kHostColour);
    const auto pictureShown = [&] {
        const XDisplay::Image inside = display->Screenshot(300, 200, 320, 240);
        // Black is a window not painted yet: the sunset has no pixel near it.
        return CountPixels(inside, [](uint32_t p) {
                   return !Near(p, kBackground) && !Near(p, kHostColour) && !Near(p, 0, 8);
               }) > 320 * 240 / 2;
    };
    const auto hostStill = [&] {
        const XDisplay::Image before = display->Screenshot(300, 200, 320, 240);
        std::this_thread::sleep_for(500ms);
        return display->Screenshot(300, 200, 320, 240).pixels == before.pixels;
    };
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        const auto start = std::chrono::steady_clock::now();
        StartSaver({"/p", std::to_string(host)});
        EXPECT_TRUE(WaitUntil(pictureShown, 5s)) << "the first picture did not show";
        RecordProperty("picture_after_ms_run_" + std::to_string(run), MillisecondsSince(start));
        // A transition that brings the picture in only to take it away again does not count: what
        // counts is the screen once it is still, however long a slow machine takes to get there.
        EXPECT_TRUE(WaitUntil(hostStill, 10s)) << "the transition did not end";
        EXPECT_TRUE(pictureShown()) << "the first picture did not stay";
        processes.clear(); // the next copy would find this one running and end at once
    }
}

// The root window is no host either: a preview over the whole desktop could not be closed.
TEST_F(SaverOnScreenTest, PreviewWithoutAHostIsAWindowOfItsDesignSizeUntilClosed)
{
    WriteShow();
    // Text that is no window id, an id that names no window, and the desktop's root window.
    for (const std::string& id : {std::string("xyz"), std::string("123456789"), std::to_string(display->Root())}) {
        SCOPED_TRACE(id);
        Process* saver = StartSaver({"/p", id});
        // The design rectangle is 517 x 392 at 235, 129; a picture padded to it fills it.
        const auto windowShown = [&] {
            return !Near(display->Screenshot(235 + 258, 129 + 196, 1, 1).At(0, 0), 0, 8);
        };
        EXPECT_TRUE(WaitUntil(windowShown, 5s));
        EXPECT_TRUE(Near(display->Screenshot(235 + 517 + 4, 129 + 392 + 4, 1, 1).At(0, 0), 0, 8))
            << "drawn beyond its design size";
        const xcb_window_t window = WaitForWindow("PreviewForm");
        ASSERT_NE(window, 0u);
        display->RequestClose(window);
        EXPECT_EQ(saver->WaitForExit(5s), 0) << "the preview outlived its window";
    }
    // None of them keeps the next run out.
    StartFullScreen();
}

TEST_F(SaverOnScreenTest, SecondCopyEndsAtOnce)
{
    WriteShow();
    Process* first = StartFullScreen();
    Process* second = StartSaver({"/s"});
    EXPECT_EQ(second->WaitForExit(5s), 0);
    EXPECT_TRUE(first->Running());
}

// The show's music, heard on ALSA's null device: the saver's HOME makes it the default sound
// device, which the decoder library takes where no sound server runs. The saver's error output
// goes to a file, so that a test can see what it says there.
//
// A sanitized saver that has played sound is not checked for leaks when it ends. GStreamer and
// the sound drivers leave thousands of allocations behind, and matching each against the
// suppressions took LeakSanitizer 17 s on a quiet machine and up to five minutes on a busy one,
// against under 2 s for the whole exit without the check. The music code's own leaks are
// checked by its unit tests, which drive the decoder library and the player under the sanitizer.
class SaverMusicTest : public SaverOnScreenTest {
protected:
    void SetUp() override
    {
        SaverOnScreenTest::SetUp();
        checkLeaks = false;
        if (!IsSkipped())
            WriteNullSoundSettings(folder.Path() / "home");
    }

    // A copy of the demo show, on the background colour that the helpers look for.
    void CopyDemoShow()
    {
        const std::filesystem::path show = folder.Path() / "show";
        std::filesystem::copy(IMAGESAVER_DEMO_FOLDER, show, std::filesystem::copy_options::recursive);
        std::string settings = ReadFileBytes((show / "Demo.002").string());
        // The settings file has Windows line ends; the values are matched up to them.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\nBackgroundColor=3355443\r",
                                                                           std::string("\nBackgroundColor=") +
                                                                               kBackgroundSetting + "\r"},
                                       {"\nBack_Mode_UseColor=0\r", "\nBack_Mode_UseColor=1\r"}}) {
            const size_t at = settings.find(from);
            ASSERT_NE(at, std::string::npos) << "the demo show has no line " << from;
            settings.replace(at, from.size(), to);
        }
        folder.Write("show/Show.002", settings);
    }

    Process* StartFullScreenWithErrorsToFile()
    {
        const std::string errors = folder.Write("errors.txt", "");
        const int errorFile = ::open(errors.c_str(), O_WRONLY);
        processes.push_back(std::make_unique<Process>(SaverCommand({"/s"}), Environment(display->Name()),
                                                      (folder.Path() / "show").string(), -1, errorFile));
        ::close(errorFile);
        EXPECT_TRUE(WaitForSaverWindow()) << "no saver window";
        return processes.back().get();
    }

    [[nodiscard]] std::string Errors() const { return ReadFileBytes((folder.Path() / "errors.txt").string()); }

    // Whether the decoder library's playing thread runs in the process.
    [[nodiscard]] static bool PlayingThreadIn(pid_t process)
    {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task", error)) {
            const std::string name = ReadFileBytes((task.path() / "comm").string());
            if (name == "mpegdll-play\n")
                return true;
        }
        return false;
    }
};

// The music starts with the show and ends with it. The goals are that the player plays within a
// second of the first picture and has stopped within a quarter of a second of the key press;
// both times are measured and recorded, and the test fails only far beyond them (five and ten
// times, stretched again for a sanitized build), so that a slow machine does not fail it.
TEST_F(SaverMusicTest, TheDemoShowPlaysItsFirstTrackUntilAKeyStopsIt)
{
    CopyDemoShow();
    Process* saver = StartFullScreenWithErrorsToFile();
    ASSERT_TRUE(WaitForPictureInTheMiddle()) << "no picture";
    const auto pictureShown = std::chrono::steady_clock::now();
    const bool playing = WaitUntil([&] { return PlayingThreadIn(saver->Id()); }, 10s);
    const int playingAfterMs = MillisecondsSince(pictureShown);
    ASSERT_TRUE(playing) << "no track plays";
    RecordProperty("playing_after_picture_ms", playingAfterMs);
    EXPECT_LT(playingAfterMs, SlowBuildAllowance(5s).count()) << "the music started " << playingAfterMs << " ms after the first picture";

    const auto keyPressed = std::chrono::steady_clock::now();
    Input({"key", "a"});
    bool stopped = false;
    while (!(stopped = !PlayingThreadIn(saver->Id())) && MillisecondsSince(keyPressed) < SlowBuildAllowance(10s).count())
        std::this_thread::sleep_for(5ms);
    const int stoppedAfterMs = MillisecondsSince(keyPressed);
    ASSERT_TRUE(stopped) << "the music plays on";
    RecordProperty("stopped_after_key_ms", stoppedAfterMs);
    EXPECT_LT(stoppedAfterMs, SlowBuildAllowance(2500ms).count()) << "the music stopped " << stoppedAfterMs << " ms after the key press";
    std::cout << "the music played " << playingAfterMs << " ms after the first picture and stopped "
              << stoppedAfterMs << " ms after the key press\n";
    EXPECT_LE(std::ranges::count(Errors(), '\n'), 1) << Errors();
}

// A sound server that stops answering while the music plays holds neither the key nor the
// exit, whichever player plays: the goals are that the saver is gone within 250 ms of the key
// and 2 s at most, with the server still stopped; the check allows a slow machine more.
TEST_F(SaverMusicTest, AStalledSoundServerHoldsNeitherTheKeyNorTheExit)
{
    PulseServer server(folder.Path() / "pulse");
    if (!server.Running())
        GTEST_SKIP() << "no PulseAudio server came up: is pulseaudio installed?";
    extraEnvironment = {"PULSE_SERVER=" + server.Address()};
    CopyDemoShow();
    // Without its closing message, which would wait for the user.
    std::string demo = ReadFileBytes((folder.Path() / "show/Show.002").string());
    const size_t message = demo.find("\nnagText=");
    ASSERT_NE(message, std::string::npos);
    demo.erase(message + 9, demo.find('\r', message) - message - 9);
    for (const bool mediaPlayer : {false, true}) {
        SCOPED_TRACE(mediaPlayer ? "the first track on Qt Multimedia" : "the first track on the decoder library");
        std::string settings = demo;
        settings.insert(settings.find('\n') + 1, mediaPlayer ? "MediaPlayerMp3=1\r\n" : "");
        folder.Write("show/Show.002", settings);
        Process* saver = StartFullScreenWithErrorsToFile();
        ASSERT_TRUE(WaitForPictureInTheMiddle()) << "no picture";
        if (mediaPlayer)
            std::this_thread::sleep_for(1s);
        else
            ASSERT_TRUE(WaitUntil([&] { return PlayingThreadIn(saver->Id()); }, 10s)) << "no track plays";
        std::this_thread::sleep_for(300ms);
        server.Stall();
        std::this_thread::sleep_for(500ms);
        const auto keyPressed = std::chrono::steady_clock::now();
        Input({"key", "a"});
        const std::optional<int> exitCode = saver->WaitForExit(10s);
        const int exitedAfterMs = MillisecondsSince(keyPressed);
        server.Resume();
        ASSERT_TRUE(exitCode.has_value()) << "the saver hangs on the stalled server";
        EXPECT_EQ(*exitCode, 0);
        RecordProperty(mediaPlayer ? "media_player_exited_after_key_ms" : "decoder_exited_after_key_ms",
                       exitedAfterMs);
        std::cout << "the saver ended " << exitedAfterMs << " ms after the key, its sound server stalled\n";
        EXPECT_LT(exitedAfterMs, SlowBuildAllowance(2s).count());
        processes.clear();
    }
}

// Music that cannot be played leaves the show as it was: its picture comes, a key ends it, and
// the saver says at most one line about it. Music fails to play when its files are missing or
// corrupt, and when the machine has no sound device at all.
TEST_F(SaverMusicTest, AShowWhoseMusicCannotPlayStillShowsItsPictures)
{
    const std::string demoMusic = std::string(IMAGESAVER_DEMO_FOLDER) + "/music/";
    const struct {
        const char* what;
        std::vector<std::string> music;
        bool soundDevice;
    } cases[] = {{"missing", {folder.Prefix() + "gone.mp3", folder.Prefix() + "gone.ogg"}, true},
                 {"corrupt_mp3", {TestDataFile("music/corrupt.mp3").string()}, true},
                 {"corrupt_wav", {folder.Write("noise.wav", std::string(20000, '\x5a'))}, true},
                 {"no_sound_device", {demoMusic + "chime.mp3", demoMusic + "evening.ogg"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.soundDevice)
            std::filesystem::remove(folder.Path() / "home" / ".asoundrc");
        std::string musicSection = "[Music]\n";
        for (const std::string& file : c.music)
            musicSection += file + "=1\n";
        WriteShow("PlayMusic=1\n");
        folder.Write("show/Show.002", ReadFileBytes((folder.Path() / "show/Show.002").string()) + musicSection);
        Process* saver = StartFullScreenWithErrorsToFile();
        EXPECT_TRUE(WaitForPictureInTheMiddle()) << "no picture";
        Input({"key", "a"});
        EXPECT_EQ(saver->WaitForExit(5s), 0);
        EXPECT_LE(std::ranges::count(Errors(), '\n'), 1) << Errors();
        processes.clear();
    }
}

// Every file and folder below `folder` with the size of each file, the single-instance lock
// left out: that file stays by design, its lock goes with the process.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".lock")
            continue;
        entries.push_back(entry.path().string() +
                          (entry.is_regular_file() ? " " + std::to_string(entry.file_size()) : ""));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// An encrypted show decodes its pictures in memory. Killed in the middle, it can leave no
// decrypted picture behind, because it never wrote one: not in the runtime folder, not in the
// temporary folder, not beside the show.
TEST_F(SaverOnScreenTest, KilledEncryptedShowLeavesNoFileBehind)
{
    std::string pictures;
    for (const std::string name : {"sunset.jpg", "checker.gif", "night.png"}) {
        std::string bytes = ReadFileBytes(std::string(IMAGESAVER_DEMO_FOLDER) + "/pictures/" + name);
        for (char& byte : bytes)
            byte = static_cast<char>(~static_cast<unsigned char>(byte));
        pictures += folder.Write("show/secret/" + name, bytes) + "=1\n";
    }
    folder.Write("show/Show.002", "[Set]\nImageEncrypt=1\nImageInterval=1\nEffectSpeed=1\nBackgroundColor=" +
                                      std::string(kBackgroundSetting) + "\nBack_Mode_UseColor=1\n[Pictures]\n" +
                                      pictures);
    const std::filesystem::path temporary = folder.Path() / "tmp";
    std::filesystem::create_directories(temporary);
    const std::vector<std::filesystem::path> watched = {folder.Path() / "runtime", temporary, folder.Path() / "show"};
    std::vector<std::vector<std::string>> before;
    for (const auto& place : watched)
        before.push_back(FilesBelow(place));

    std::vector<std::string> environment = Environment(display->Name());
    environment.push_back("TMPDIR=" + temporary.string());
    processes.push_back(std::make_unique<Process>(std::vector<std::string>{"./Show", "/s"}, environment,
                                                  (folder.Path() / "show").string()));
    Process* saver = processes.back().get();
    ASSERT_TRUE(WaitForSaverWindow()) << "no saver window";
    EXPECT_TRUE(WaitForPictureInTheMiddle()) << "no decrypted picture on screen";
    // A picture a second: by now each of the three readers has had its picture.
    std::this_thread::sleep_for(3s);
    ASSERT_TRUE(saver->Running());
    ::kill(saver->Id(), SIGKILL);
    EXPECT_TRUE(saver->WaitForExit(5s));
    for (size_t i = 0; i < watched.size(); ++i)
        EXPECT_EQ(FilesBelow(watched[i]), before[i]) << watched[i];
}

// A show that opens on an entry giving no picture goes on to the next entry at once instead of
// resting on the background. Missing files and FIFOs are dropped when the list is read, so the
// entries here are those the list keeps: an address, a folder entry whose folder is gone, and a
// file that does not decode. The interval is a minute, so only a prompt pass-over can bring a
// picture within the wait.
TEST_F(SaverOnScreenTest, UnreadableFirstEntryIsPassedOverPromptly)
{
    const std::filesystem::path show = folder.Path() / "show";
    folder.Write("show/broken.bmp", "BM but nothing else");
    const struct {
        const char* kind;
        std::string entry;
    } cases[] = {{"address", "http://example.com/sunset.jpg"},
                 {"missing_folder", (show / "gone").string() + "\\"},
                 {"undecodable", (show / "broken.bmp").string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        folder.Write("show/Show.002", "[Set]\nImageInterval=60\nEffectSpeed=1\nBackgroundColor=" +
                                          std::string(kBackgroundSetting) + "\nBack_Mode_UseColor=1\n"
                                          "[Pictures]\n" + c.entry + "=1\n" +
                                          IMAGESAVER_DEMO_FOLDER + "/pictures/sunset.jpg=1\n");
        StartFullScreen();
        const auto start = std::chrono::steady_clock::now();
        const bool pictureShown = WaitForPictureInTheMiddle();
        EXPECT_TRUE(pictureShown) << "the show rests on the background";
        RecordProperty(std::string(c.kind) + "_first_entry_picture_after_ms", MillisecondsSince(start));
        processes.clear(); // the next copy would find this one running and end at once
    }
}

// With password protection on, the saver asks the session's screen locker to lock before it
// closes. The test runs a private session bus where the fake locker, when there is one, takes
// the place of the desktop's.
class SaverPasswordOnScreenTest : public SaverOnScreenTest {
protected:
    void SetUp() override
    {
        SaverOnScreenTest::SetUp();
        if (IsSkipped())
            return;
        if (!ProgramInstalled("dbus-daemon"))
            GTEST_SKIP() << "dbus-daemon is not installed: the password tests need a session bus";
        const std::filesystem::path bus = folder.Path() / "runtime" / "bus";
        processes.push_back(std::make_unique<Process>(
            std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus.string()},
            Environment(display->Name())));
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(bus); }, 10s)) << "no session bus";
        folder.Write("config/imagesaver/registry.ini", "[Control Panel\\desktop]\nScreenSaveUsePassword=1\n");
        WriteShow();
    }

    void StartLocker(const std::vector<std::string>& options = {})
    {
        std::vector<std::string> argv{IMAGESAVER_FAKE_SCREEN_LOCKER, record};
        argv.insert(argv.end(), options.begin(), options.end());
        processes.push_back(std::make_unique<Process>(argv, Environment(display->Name())));
        ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(record) == "ready\n"; }, 10s)) << "no screen locker";
    }

    // A full-screen saver whose standard error goes to `errors`.
    Process* StartFullScreenTellingErrors()
    {
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        processes.push_back(std::make_unique<Process>(SaverCommand({"/s"}), Environment(display->Name()),
                                                      (folder.Path() / "show").string(), -1, errorFile));
        ::close(errorFile);
        EXPECT_TRUE(WaitForSaverWindow()) << "no saver window";
        return processes.back().get();
    }

    const std::string record = (folder.Path() / "locker.txt").string();
    const std::string errors = (folder.Path() / "errors.txt").string();
};

TEST_F(SaverPasswordOnScreenTest, KeyPressLocksTheSessionAndTheSaverClosesOnceItIsLocked)
{
    StartLocker();
    Process* saver = StartFullScreenTellingErrors();
    Input({"key", "a"});
    EXPECT_EQ(saver->WaitForExit(10s), 0);
    EXPECT_EQ(ReadFileBytes(record), "ready\nasked\n");
    EXPECT_EQ(ReadFileBytes(errors), "") << "the lock counted as not answered";
}

TEST_F(SaverPasswordOnScreenTest, RefusedLockKeepsTheSaverRunning)
{
    StartLocker({"--refuse"});
    Process* saver = StartFullScreenTellingErrors();
    Input({"key", "a"});
    ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(record) == "ready\nasked\n"; }, 10s)) << "the locker was not asked";
    EXPECT_FALSE(saver->WaitForExit(1s)) << "the saver closed over an unlocked session";
    EXPECT_NE(ReadFileBytes(errors).find("refused"), std::string::npos) << ReadFileBytes(errors);
}

TEST_F(SaverPasswordOnScreenTest, WithoutALockerTheSaverClosesAndSaysWhy)
{
    Process* saver = StartFullScreenTellingErrors();
    Input({"key", "a"});
    EXPECT_EQ(saver->WaitForExit(10s), 0);
    const std::string message = ReadFileBytes(errors);
    EXPECT_EQ(std::ranges::count(message, '\n'), 1) << message;
    EXPECT_NE(message.find("without locking"), std::string::npos) << message;
}

// The password change of the other platform has no counterpart here; it ends at once and says
// nothing, also with protection on and a locker ready.
TEST_F(SaverPasswordOnScreenTest, ChangePasswordRequestEndsSilently)
{
    StartLocker();
    const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Process change(SaverCommand({"/a", "4711"}), Environment(display->Name()), (folder.Path() / "show").string(), -1,
                   errorFile);
    ::close(errorFile);
    EXPECT_EQ(change.WaitForExit(10s), 0);
    EXPECT_EQ(ReadFileBytes(errors), "");
    EXPECT_EQ(ReadFileBytes(record), "ready\n");
}

// Switching the password on looks for a locker on the buses without locking, and warns where
// none would answer.
TEST_F(SaverPasswordOnScreenTest, ToolWarnsWhenNoLockerWouldAnswer)
{
    const auto switchOn = [&] {
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Process tool({IMAGESAVER_TOOL, "password", "on"}, Environment(display->Name()), ".", -1, errorFile);
        ::close(errorFile);
        EXPECT_EQ(tool.WaitForExit(10s), 0);
        return ReadFileBytes(errors);
    };
    EXPECT_NE(switchOn().find("no screen locker answers"), std::string::npos);
    StartLocker();
    EXPECT_EQ(switchOn(), "");
    EXPECT_EQ(ReadFileBytes(record), "ready\n") << "the check locked the session";
}

// A screensaver daemon starts the saver with a window of its own to draw in, and ends it with a
// signal or by taking the window away.
class DaemonModeTest : public SaverOnScreenTest {
protected:
    // The saver in daemon mode, with `extraEnvironment` added to the usual environment.
    Process* StartDaemon(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {})
    {
        std::vector<std::string> environment = Environment(display->Name());
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        processes.push_back(
            std::make_unique<Process>(SaverCommand(args), environment, (folder.Path() / "show").string()));
        return processes.back().get();
    }

    // Whether the area is the saver's: none of the host's colour, and mostly a picture rather
    // than the background.
    [[nodiscard]] bool PictureCovers(int x, int y, int width, int height)
    {
        const XDisplay::Image area = display->Screenshot(x, y, width, height);
        return CountPixels(area, [](uint32_t p) { return Near(p, kHostColour); }) == 0 &&
               CountPixels(area, [](uint32_t p) { return !Near(p, kBackground); }) > width * height / 2;
    }

    // Runs the saver in a host window at 300, 200 and waits for its picture there.
    Process* StartDaemonInHost(xcb_window_t host, const std::vector<std::string>& extraArgs = {})
    {
        std::vector<std::string> args{"-window-id", std::to_string(host)};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        Process* saver = StartDaemon(args);
        EXPECT_TRUE(WaitUntil([&] { return PictureCovers(300, 200, 320, 240); }, 10s)) << "no picture in the host";
        return saver;
    }
};

TEST_F(DaemonModeTest, DrawsIntoTheWindowFollowsItsSizeAndEndsWithIt)
{
    WriteShow();
    const xcb_window_t host = display->CreateWindow(300, 200, 320, 240, kHostColour);
    Process* saver = StartDaemonInHost(host);
    // Nothing outside the host is drawn on.
    EXPECT_EQ(display->Screenshot(300 + 330, 200, 1, 1).At(0, 0), display->Screenshot(1000, 600, 1, 1).At(0, 0));

    display->ResizeWindow(host, 480, 360);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return CountPixels(display->Screenshot(300, 200, 480, 360), [](uint32_t p) {
                                           return Near(p, kHostColour);
                                       }) == 0; },
                          10s))
        << "the saver does not follow its window's growth";
    RecordProperty("resize_followed_after_ms", MillisecondsSince(start));
    // The next picture is composed at the new size.
    EXPECT_TRUE(WaitUntil([&] { return PictureCovers(300 + 320, 200 + 240, 160, 120); }, 10s));

    display->DestroyWindow(host);
    const auto destroyed = std::chrono::steady_clock::now();
    EXPECT_EQ(saver->WaitForExit(5s), 0) << "the saver outlived its window";
    RecordProperty("ended_after_window_destroyed_ms", MillisecondsSince(destroyed));
}

// The daemon owns input: clicks and keys reach its window, and none ends the saver.
TEST_F(DaemonModeTest, InputGoesToTheDaemonsWindow)
{
    WriteShow();
    const xcb_window_t host = display->CreateWindow(300, 200, 320, 240, kHostColour);
    Process* saver = StartDaemonInHost(host);
    (void)display->ButtonPressArrived();
    Input({"mousemove", "400", "300", "click", "1", "key", "a", "Escape"});
    EXPECT_TRUE(WaitUntil([&] { return display->ButtonPressArrived(); }, 5s)) << "the click did not reach the daemon";
    EXPECT_FALSE(saver->WaitForExit(500ms)) << "input ended the saver";
}

TEST_F(DaemonModeTest, RootSwitchDrawsIntoTheWindowTheEnvironmentNames)
{
    WriteShow();
    const xcb_window_t host = display->CreateWindow(300, 200, 320, 240, kHostColour);
    StartDaemon({"-root"}, {"XSCREENSAVER_WINDOW=0x" + [&] {
                                char hex[16];
                                std::snprintf(hex, sizeof hex, "%x", host);
                                return std::string(hex);
                            }()});
    EXPECT_TRUE(WaitUntil([&] { return PictureCovers(300, 200, 320, 240); }, 10s)) << "no picture in the host";
    // The rest of the screen is left alone.
    EXPECT_FALSE(Near(display->Screenshot(100, 100, 1, 1).At(0, 0), kBackground));
    display->ResizeWindow(host, 480, 360);
    EXPECT_TRUE(WaitUntil([&] { return PictureCovers(300 + 320, 200 + 240, 160, 120); }, 10s))
        << "the saver does not follow its window's growth";
}

// A daemon with one window a screen runs one copy in each.
TEST_F(DaemonModeTest, CopiesInTwoWindowsRunSideBySide)
{
    WriteShow();
    const xcb_window_t left = display->CreateWindow(0, 0, 320, 240, kHostColour);
    const xcb_window_t right = display->CreateWindow(640, 0, 320, 240, kHostColour);
    Process* first = StartDaemon({"-window-id", std::to_string(left)});
    Process* second = StartDaemon({"-window-id", std::to_string(right)});
    EXPECT_TRUE(WaitUntil([&] { return PictureCovers(0, 0, 320, 240) && PictureCovers(640, 0, 320, 240); }, 10s))
        << "not both windows show a picture";
    EXPECT_TRUE(first->Running());
    EXPECT_TRUE(second->Running());
}

// A request to end from the system ends every mode at once, as a key press would but without the
// closing message (the settings dialog as Cancel does), and leaves nothing behind (the
// single-instance lock file stays by design). The quarter second a daemon allows is recorded; the
// limit here is for slow and sanitized builds.
TEST_F(DaemonModeTest, EndSignalsEndEveryModeAndLeaveNothingBehind)
{
    WriteShow("nagText=Thanks for watching\n");
    const std::filesystem::path temporary = folder.Path() / "tmp";
    std::filesystem::create_directories(temporary);
    const std::vector<std::filesystem::path> watched = {folder.Path() / "runtime", temporary, folder.Path() / "show"};
    const xcb_window_t host = display->CreateWindow(300, 200, 320, 240, kHostColour);
    const struct {
        const char* name;
        std::vector<std::string> args;
        int signal;
        bool opensDialog = false; // up once its window is there, rather than a picture
    } cases[] = {
        {"daemon_sigterm", {"-window-id", std::to_string(host)}, SIGTERM},
        {"daemon_sigint", {"-window-id", std::to_string(host)}, SIGINT},
        {"daemon_sighup", {"-window-id", std::to_string(host)}, SIGHUP},
        {"fullscreen_sigterm", {"/s"}, SIGTERM},
        {"fullscreen_sighup", {"/s"}, SIGHUP},
        {"preview_sigterm", {"/p", std::to_string(host)}, SIGTERM},
        {"preview_sigint", {"/p", std::to_string(host)}, SIGINT},
        {"dialog_sigterm", {"/c"}, SIGTERM, true},
        {"dialog_sigint", {"/c"}, SIGINT, true},
        {"dialog_sighup", {}, SIGHUP, true},
    };
    const std::string settings = (folder.Path() / "show" / "Show.002").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::string>> before;
        for (const auto& place : watched)
            before.push_back(FilesBelow(place));
        const std::string settingsBefore = ReadFileBytes(settings);
        Process* saver = StartDaemon(c.args, {"TMPDIR=" + temporary.string()});
        if (c.opensDialog) {
            EXPECT_NE(WaitForWindow("Image Saver Setting"), 0u) << "no dialog";
        } else {
            EXPECT_TRUE(WaitUntil([&] { return PictureCovers(300, 200, 320, 240); }, 10s)) << "no picture";
        }
        const auto start = std::chrono::steady_clock::now();
        ::kill(saver->Id(), c.signal);
        EXPECT_EQ(saver->WaitForExit(5s), 0) << "not ended, or not ended as a key press would";
        RecordProperty(std::string(c.name) + "_ended_after_ms", MillisecondsSince(start));
        for (size_t i = 0; i < watched.size(); ++i)
            EXPECT_EQ(FilesBelow(watched[i]), before[i]) << watched[i];
        EXPECT_EQ(ReadFileBytes(settings), settingsBefore) << "the settings were written";
        processes.clear();
    }
}

// "--show" runs a show whose folder holds no link to the program, before or after the mode's
// switches. The other show's background colour tells whose settings the run uses; its portrait
// picture leaves the corners to it.
TEST_F(DaemonModeTest, ShowSwitchRunsAShowFromAnotherFolder)
{
    constexpr uint32_t kOtherBackground = 0x406080; // stored as 0x806040
    const std::string otherShow = folder.Write(
        "elsewhere/Other.002", "[Set]\nImageInterval=60\nBackgroundColor=" + std::to_string(0x806040) +
                                   "\nBack_Mode_UseColor=1\n[Pictures]\n" + IMAGESAVER_DEMO_FOLDER +
                                   "/pictures/lagoon.jpg=1\n");
    // The show folder's own settings would show this program's usual background.
    WriteShow();
    const xcb_window_t host = display->CreateWindow(300, 200, 320, 240, kHostColour);
    const std::vector<std::vector<std::string>> commands = {
        {"--show", otherShow, "/s"}, {"/s", "--show", otherShow}, {"-window-id", std::to_string(host), "--show", otherShow}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args.front());
        std::vector<std::string> argv{IMAGESAVER_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        // Started from a folder that holds no show at all.
        processes.push_back(std::make_unique<Process>(argv, Environment(display->Name()), folder.Path().string()));
        const int x = args.front() == "-window-id" ? 302 : 2;
        const int y = args.front() == "-window-id" ? 202 : 2;
        EXPECT_TRUE(WaitUntil([&] { return Near(display->Screenshot(x, y, 1, 1).At(0, 0), kOtherBackground, 4); }, 10s))
            << "the other show's background does not show";
        processes.clear();
    }
}

// A daemon's configuration that cannot run says why in one line, after the usage for a command
// line that is wrong, rather than running something else.
TEST_F(DaemonModeTest, WhatCannotRunSaysWhy)
{
    WriteShow();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        int lines;
    } cases[] = {
        {{"-window-id", "123456789"}, 1, 1},
        {{"-window-id", "xyz"}, 2, 0},
        {{"-root", "/s"}, 2, 0},
        {{"/s", "--show", "Show.scr"}, 2, 0},
    };
    for (const auto& [args, exitCode, lines] : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const std::string errors = folder.Write("errors.txt", "");
        const int errorFile = ::open(errors.c_str(), O_WRONLY);
        Process saver(SaverCommand(args), Environment(display->Name()), (folder.Path() / "show").string(), -1,
                      errorFile);
        ::close(errorFile);
        EXPECT_EQ(saver.WaitForExit(10s), exitCode);
        const std::string message = ReadFileBytes(errors);
        EXPECT_TRUE(message.starts_with("imagesaver: ")) << message;
        if (lines > 0)
            EXPECT_EQ(std::ranges::count(message, '\n'), lines) << message;
        else
            EXPECT_NE(message.find("usage:"), std::string::npos) << message;
    }
}

} // namespace

// The settings dialog of the real program, as a user works it: it opens for /c and for no switch,
// Esc and Cancel change nothing, and OK writes what was changed and nothing else.
class SettingsDialogTest : public SaverOnScreenTest {
protected:
    // Where the dialog's controls are on the screen: the borderless 442 x 342 window is centred.
    static constexpr int kLeft = (XDisplay::kWidth - 442) / 2;
    static constexpr int kTop = (XDisplay::kHeight - 342) / 2;

    void Click(int x, int y) { Input({"mousemove", std::to_string(kLeft + x), std::to_string(kTop + y), "click", "1"}); }
    void ClickOk() { Click(301, 317); }
    void ClickCancel() { Click(385, 317); }

    Process* OpenDialog(const std::vector<std::string>& args)
    {
        Process* dialog = StartSaver(args);
        EXPECT_NE(WaitForWindow("Image Saver Setting"), 0u) << "no dialog";
        // The window is found as soon as it exists; give it a moment to be mapped and take input.
        std::this_thread::sleep_for(SlowBuildAllowance(500ms));
        return dialog;
    }

    [[nodiscard]] std::string SettingsFile() const { return ReadFileBytes((folder.Path() / "show/Show.002").string()); }
};

TEST_F(SettingsDialogTest, OkWritesTheChangedIntervalAndNothingElse)
{
    WriteShow();
    // A first OK brings the file to every key the dialog writes, so that the second one can be
    // seen to change one line.
    Process* first = OpenDialog({"/c"});
    ClickOk();
    ASSERT_EQ(first->WaitForExit(10s), 0);
    const std::string before = SettingsFile();
    ASSERT_NE(before.find("ImageInterval=1\n"), std::string::npos) << before;

    Process* dialog = OpenDialog({});
    Click(190, 188); // the interval's spin edit on the Options page
    Input({"key", "ctrl+a", "type", "9"});
    ClickOk();
    ASSERT_EQ(dialog->WaitForExit(10s), 0);
    std::string expected = before;
    expected.replace(expected.find("ImageInterval=1\n"), 16, "ImageInterval=9\n");
    EXPECT_EQ(SettingsFile(), expected);
}

TEST_F(SettingsDialogTest, EscAndCancelChangeNothing)
{
    WriteShow();
    const std::string before = SettingsFile();
    Process* dialog = OpenDialog({"/c"});
    Click(190, 188);
    Input({"key", "ctrl+a", "type", "7"});
    Input({"key", "Escape"});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(dialog->Running()) << "Esc closed the dialog";
    ClickCancel();
    EXPECT_EQ(dialog->WaitForExit(10s), 0);
    EXPECT_EQ(SettingsFile(), before);
}

// Decoding a photo of 24 megapixels takes a good part of a second on a slow machine. The saver
// reads the next picture on another thread, so a key press that comes meanwhile still takes the
// saver off the screen at once.
TEST_F(SaverOnScreenTest, KeyPressWhileABigPictureIsReadEndsTheSaverAtOnce)
{
    if (!ProgramInstalled("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not installed: the test makes its big picture with it";
    // Noise keeps the file as hard to decode as a real photo of that size.
    const std::string big = (folder.Path() / "show" / "big.jpg").string();
    Process convert({"convert", "-size", "6000x4000", "gradient:navy-orange", "-attenuate", "0.5", "+noise",
                     "Gaussian", "-quality", "92", big},
                    Environment(""));
    ASSERT_EQ(convert.WaitForExit(120s), 0) << "convert could not make the picture";
    folder.Write("show/Show.002", "[Set]\nImageInterval=1\nEffectSpeed=1\nBackgroundColor=" +
                                      std::string(kBackgroundSetting) + "\nBack_Mode_UseColor=1\n"
                                      "[Pictures]\n" + big + "=1\n");
    Process* saver = StartFullScreen();
    // The first picture is being read from before the window appears until well after it.
    Input({"key", "a"});
    const auto pressed = std::chrono::steady_clock::now();
    const bool windowGone =
        WaitUntil([&] { return !Near(display->Screenshot(0, 0, 4, 4).At(0, 0), kBackground, 4); }, 5s);
    const int goneAfterMs = MillisecondsSince(pressed);
    EXPECT_TRUE(windowGone) << "the saver stayed on the screen";
    EXPECT_LE(goneAfterMs, SlowBuildAllowance(250ms).count());
    RecordProperty("window_gone_after_key_ms", goneAfterMs);
    EXPECT_EQ(saver->WaitForExit(5s), 0);
    RecordProperty("exit_after_key_ms", MillisecondsSince(pressed));
}
