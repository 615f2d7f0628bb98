// The real program on a private X server: what a user sees and does.

#include "../TempFolder.h"
#include "Process.h"
#include "XDisplay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

bool Near(uint32_t a, uint32_t b, int tolerance = 24)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

int MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(25ms);
    }
    return true;
}

int CountPixels(const XDisplay::Image& image, const std::function<bool(uint32_t)>& matches)
{
    int count = 0;
    for (const uint32_t pixel : image.pixels)
        count += matches(pixel) ? 1 : 0;
    return count;
}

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
        const char* path = std::getenv("PATH");
        return {"DISPLAY=" + displayName,
                "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
                "HOME=" + (folder.Path() / "home").string(),
                "XDG_CONFIG_HOME=" + (folder.Path() / "config").string(),
                "XDG_RUNTIME_DIR=" + (folder.Path() / "runtime").string(),
                "QT_QPA_PLATFORM=xcb",
                // No session bus: the saver must run without one, and must not find the host's.
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder.Path() / "runtime" / "no-bus").string()};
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
        std::vector<std::string> argv{"./Show"};
        argv.insert(argv.end(), args.begin(), args.end());
        processes.push_back(
            std::make_unique<Process>(argv, Environment(display->Name()), (folder.Path() / "show").string()));
        return processes.back().get();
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

    // Runs a full-screen saver and waits for its window; the test fails if it does not come.
    Process* StartFullScreen()
    {
        Process* saver = StartSaver({"/s"});
        EXPECT_TRUE(WaitForSaverWindow()) << "no saver window";
        return saver;
    }

    TempFolder folder;
    std::unique_ptr<XDisplay> display;
    std::vector<std::unique_ptr<Process>> processes;
};

// The first picture comes 100 ms after the window, brought in by a transition of a few ms, so a
// picture and its caption are normally on screen well within a second. The tests wait longer so
// that a slow machine (or a sanitizer build) does not fail them, and record how long it took.
TEST_F(SaverOnScreenTest, PictureIsOnScreen)
{
    WriteShow();
    StartFullScreen();
    const auto start = std::chrono::steady_clock::now();
    const bool pictureShown = WaitUntil(
        [&] { return !Near(display->Screenshot(XDisplay::kWidth / 2, XDisplay::kHeight / 2, 1, 1).At(0, 0), kBackground); },
        10s);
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

TEST_F(SaverOnScreenTest, ClosingMessageAppearsWhenTheShowHasOne)
{
    if (!ProgramInstalled("openbox"))
        GTEST_SKIP() << "openbox is not installed: the message box test needs a window manager";
    processes.push_back(std::make_unique<Process>(std::vector<std::string>{"openbox"}, Environment(display->Name())));
    std::this_thread::sleep_for(300ms);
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

TEST_F(SaverOnScreenTest, PreviewWithoutAHostIsAWindowOfItsDesignSize)
{
    WriteShow();
    // Text that is no window id, and an id that names no window.
    for (const char* id : {"xyz", "123456789"}) {
        SCOPED_TRACE(id);
        Process* saver = StartSaver({"/p", id});
        // The design rectangle is 517 x 392 at 235, 129; a picture padded to it fills it.
        const auto windowShown = [&] {
            return !Near(display->Screenshot(235 + 258, 129 + 196, 1, 1).At(0, 0), 0, 8);
        };
        EXPECT_TRUE(WaitUntil(windowShown, 5s));
        EXPECT_TRUE(Near(display->Screenshot(235 + 517 + 4, 129 + 392 + 4, 1, 1).At(0, 0), 0, 8))
            << "drawn beyond its design size";
        EXPECT_TRUE(saver->Running());
        processes.clear(); // the next copy would find this one running and end at once
    }
}

TEST_F(SaverOnScreenTest, SecondCopyEndsAtOnce)
{
    WriteShow();
    Process* first = StartFullScreen();
    Process* second = StartSaver({"/s"});
    EXPECT_EQ(second->WaitForExit(5s), 0);
    EXPECT_TRUE(first->Running());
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
        const bool pictureShown = WaitUntil(
            [&] { return !Near(display->Screenshot(XDisplay::kWidth / 2, XDisplay::kHeight / 2, 1, 1).At(0, 0), kBackground); },
            10s);
        EXPECT_TRUE(pictureShown) << "the show rests on the background";
        RecordProperty(std::string(c.kind) + "_first_entry_picture_after_ms", MillisecondsSince(start));
        processes.clear(); // the next copy would find this one running and end at once
    }
}

} // namespace
