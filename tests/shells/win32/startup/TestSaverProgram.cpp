// The program imagesaver.scr as the system starts it: with the screensaver switches, in a process
// of its own, on the one desktop of the Wine session that the test run gives an X server.
#include "shells/win32/platform/WideText.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for a start under Wine on a busy machine; a working program is far quicker.
constexpr std::chrono::milliseconds kLimit = 60s;

// Whether `condition` comes to hold within `limit`, asked every 20 ms. The test's own windows are
// served meanwhile: a child window of the saver's talks to its parent's thread, and the
// saver's windows come and go with no message to the test to wake it.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kLimit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    return true;
}

std::wstring FullPath(const fs::path& path) { return fs::absolute(path).make_preferred().wstring(); }

// The windows of `process` (visible ones only, unless `hiddenToo`) among the children of
// `parent`, or among the top-level windows when `parent` is null.
std::vector<HWND> WindowsOf(DWORD process, HWND parent = nullptr, bool hiddenToo = false)
{
    struct Search {
        DWORD process;
        bool hiddenToo;
        std::vector<HWND> found;
    } search{process, hiddenToo, {}};
    const WNDENUMPROC collect = [](HWND window, LPARAM context) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == search.process && (search.hiddenToo || ::IsWindowVisible(window)))
            search.found.push_back(window);
        return TRUE;
    };
    if (parent == nullptr)
        ::EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    else
        ::EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring WindowText(HWND window)
{
    std::wstring text(256, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The saver, started with `arguments`; ended by the test if it still runs when the test ends.
class SaverProcess {
public:
    explicit SaverProcess(const std::wstring& arguments, const fs::path& program = SAVER_PROGRAM)
    {
        std::wstring commandLine = L"\"" + FullPath(program) + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                              &info_))
            throw std::runtime_error("cannot start the saver");
    }
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;
    // A saver still running is asked to close first, as the system would: one killed would leave
    // the session's running flag set for the tests after it.
    ~SaverProcess()
    {
        if (!ExitCode()) {
            for (HWND window : WindowsOf(Id()))
                ::PostMessageW(window, WM_CLOSE, 0, 0);
            if (!WaitForExit(10s))
                ::TerminateProcess(info_.hProcess, 99);
            ::WaitForSingleObject(info_.hProcess, 10'000);
        }
        ::CloseHandle(info_.hThread);
        ::CloseHandle(info_.hProcess);
    }

    [[nodiscard]] DWORD Id() const { return info_.dwProcessId; }
    [[nodiscard]] std::optional<DWORD> ExitCode() const
    {
        DWORD code = STILL_ACTIVE;
        if (::WaitForSingleObject(info_.hProcess, 0) != WAIT_OBJECT_0 || !::GetExitCodeProcess(info_.hProcess, &code))
            return std::nullopt;
        return code;
    }
    // The exit code once the process has ended, serving the test's own windows meanwhile (a
    // child window of the saver's talks to its parent's thread); nothing if it still runs.
    [[nodiscard]] std::optional<DWORD> WaitForExit(std::chrono::milliseconds limit = kLimit) const
    {
        (void)WaitUntil([this] { return ExitCode().has_value(); }, limit);
        return ExitCode();
    }
    // The first visible top-level window of the saver for which `wanted` holds.
    [[nodiscard]] HWND WaitForWindow(const std::function<bool(HWND)>& wanted = {}) const
    {
        HWND found = nullptr;
        (void)WaitUntil([&] {
            for (HWND window : WindowsOf(Id()))
                if (!wanted || wanted(window))
                    found = window;
            return found != nullptr || ExitCode().has_value();
        });
        return found;
    }

private:
    PROCESS_INFORMATION info_{};
};

// The whole virtual screen as 0xRRGGBB pixels, row by row.
std::vector<uint32_t> ScreenPixels()
{
    const int width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width, height, screen, ::GetSystemMetrics(SM_XVIRTUALSCREEN),
             ::GetSystemMetrics(SM_YVIRTUALSCREEN), SRCCOPY);
    ::SelectObject(memory, previous);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    for (uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// A 24-bit Windows bitmap of one colour (0xRRGGBB).
void WriteBitmap(const fs::path& file, int width, int height, uint32_t color)
{
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    std::vector<char> pixels(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                pixels[static_cast<size_t>(y * rowBytes + x * 3 + channel)] = static_cast<char>(color >> (8 * channel));
    BITMAPFILEHEADER header{};
    BITMAPINFOHEADER info{sizeof info, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
}

// A window of the test's own, for the saver to draw its preview into or to own its dialogs.
class HostWindow {
public:
    HostWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"SaverProgramTestHost";
        ::RegisterClassW(&windowClass);
        window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                    320, 240, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow() { Destroy(); }

    [[nodiscard]] HWND Handle() const { return window_; }
    [[nodiscard]] std::wstring Argument() const
    {
        return std::to_wstring(static_cast<int32_t>(reinterpret_cast<intptr_t>(window_)));
    }
    void Destroy()
    {
        if (window_ != nullptr)
            ::DestroyWindow(std::exchange(window_, nullptr));
    }

private:
    HWND window_ = nullptr;
};

class SaverProgramTest : public ::testing::Test {
protected:
    // A show of one blue picture with a white caption on black, which nothing but the caption can
    // put white on the screen. The picture is smaller than the screen, so it is shown at its size.
    std::wstring WriteCaptionShow()
    {
        WriteBitmap(folder.Path() / "blue.bmp", kPictureWidth, kPictureHeight, kBlue);
        std::ofstream(folder.Path() / "Show.002", std::ios::binary) << "[Set]\r\nScrName=Caption show\r\nImageInterval=60\r\n"
                                                     "EffectSpeed=3\r\nBackgroundColor=0\r\nBack_Mode_UseColor=1\r\n"
                                                     "PlayMusic=0\r\n[Caption]\r\nPosition=3\r\nFontName=Arial\r\n"
                                                     "FontSize=28\r\nFontColor=16777215\r\nFontBold=1\r\n"
                                                     "[Pictures]\r\nblue.bmp=1\r\n[captions]\r\nblue.bmp=On blue\r\n";
        return L"--show \"" + FullPath(folder.Path() / "Show.002") + L"\"";
    }

    static constexpr uint32_t kBlue = 0x2040C0;
    static constexpr int kPictureWidth = 160;
    static constexpr int kPictureHeight = 120;
    TempFolder folder;
};

bool CoversTheScreen(HWND window)
{
    RECT bounds{};
    ::GetWindowRect(window, &bounds);
    return bounds.left <= ::GetSystemMetrics(SM_XVIRTUALSCREEN) && bounds.top <= ::GetSystemMetrics(SM_YVIRTUALSCREEN) &&
           bounds.right - bounds.left >= ::GetSystemMetrics(SM_CXVIRTUALSCREEN) &&
           bounds.bottom - bounds.top >= ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

TEST_F(SaverProgramTest, FullScreenShowsThePictureWithItsCaptionAndAKeyEndsIt)
{
    SaverProcess saver(L"/s " + WriteCaptionShow());
    const HWND window = saver.WaitForWindow(CoversTheScreen);
    ASSERT_NE(window, nullptr) << "no full-screen window";
    EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    size_t blue = 0;
    size_t white = 0;
    const bool shown = WaitUntil([&] {
        const std::vector<uint32_t> pixels = ScreenPixels();
        blue = static_cast<size_t>(std::count(pixels.begin(), pixels.end(), kBlue));
        white = static_cast<size_t>(std::count(pixels.begin(), pixels.end(), 0xFFFFFFu));
        // The caption may cover part of the picture.
        return blue >= kPictureWidth * kPictureHeight * 3 / 4 && white > 50;
    });
    EXPECT_TRUE(shown) << blue << " blue and " << white << " white pixels";
    ::PostMessageW(window, WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(saver.WaitForExit(), 0u);
}

// The demo show as its zip file lays it out, the saver finding its show beside it, says goodbye
// when a key ends it; the message belongs to the run, which ends once it is read.
TEST_F(SaverProgramTest, TheDemoShowRunsFromItsFolderAndSaysGoodbye)
{
    SaverProcess saver(L"/s", DEMO_FOLDER_SAVER);
    const HWND window = saver.WaitForWindow(CoversTheScreen);
    ASSERT_NE(window, nullptr);
    const bool pictureShown = WaitUntil([] {
        const std::vector<uint32_t> pixels = ScreenPixels();
        return std::count(pixels.begin(), pixels.end(), 0u) < static_cast<long>(pixels.size() / 2);
    });
    EXPECT_TRUE(pictureShown) << "the screen stayed black";
    ::PostMessageW(window, WM_KEYDOWN, VK_SPACE, 1);
    const HWND goodbye = saver.WaitForWindow([](HWND candidate) {
        return WindowText(candidate) == L"Imagesaver demo show";
    });
    ASSERT_NE(goodbye, nullptr) << "no closing message";
    EXPECT_FALSE(saver.ExitCode().has_value());
    ::PostMessageW(goodbye, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(saver.WaitForExit(), 0u);
}

// Every mode of a second copy ends at once, without a window, while the first runs on.
TEST_F(SaverProgramTest, ASecondCopyEndsAtOnceInEveryMode)
{
    SaverProcess first(L"/s " + WriteCaptionShow());
    ASSERT_NE(first.WaitForWindow(CoversTheScreen), nullptr);
    HostWindow host;
    for (const std::wstring& arguments : std::vector<std::wstring>{L"/s", L"/c", L"", L"/p " + host.Argument()}) {
        SCOPED_TRACE(std::string(arguments.begin(), arguments.end()));
        SaverProcess second(arguments + L" " + WriteCaptionShow());
        EXPECT_EQ(second.WaitForExit(), 0u);
    }
    EXPECT_TRUE(WindowsOf(first.Id(), host.Handle()).empty()) << "the second preview was drawn after all";
    ASSERT_FALSE(first.ExitCode().has_value());
    const HWND window = first.WaitForWindow(CoversTheScreen);
    ::PostMessageW(window, WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(first.WaitForExit(), 0u);
}

// The settings dialog writes the settings file on OK, and only then.
TEST_F(SaverProgramTest, TheSettingsDialogWritesTheSettingsFileOnOk)
{
    const fs::path settings = folder.Path() / "Demo.002";
    fs::copy_file(DEMO_SHOW, settings);
    const auto sizeBefore = fs::file_size(settings);
    for (const wchar_t* button : {L"&Cancel", L"&OK"}) {
        SaverProcess saver(L"/c:4711 --show \"" + FullPath(settings) + L"\"");
        const HWND dialog = saver.WaitForWindow();
        ASSERT_NE(dialog, nullptr) << "no dialog";
        HWND pressed = nullptr;
        for (HWND control : WindowsOf(saver.Id(), dialog))
            if (WindowText(control) == button)
                pressed = control;
        ASSERT_NE(pressed, nullptr) << "no button " << std::string(button, button + wcslen(button));
        ::PostMessageW(pressed, BM_CLICK, 0, 0);
        EXPECT_EQ(saver.WaitForExit(), 0u);
        std::ifstream in(settings, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The writer adds keys that the demo's file leaves to their defaults.
        EXPECT_EQ(text.find("OnlyEscKeyExit=") != std::string::npos, std::wstring(button) == L"&OK") << text;
    }
    EXPECT_NE(fs::file_size(settings), sizeBefore);
}

// A settings file that cannot be read stops the run with a message a desktop user sees.
TEST_F(SaverProgramTest, AnUnreadableSettingsFileIsReportedInAMessageBox)
{
    fs::create_directory(folder.Path() / "Show.002");
    SaverProcess saver(L"/s --show \"" + FullPath(folder.Path() / "Show.002") + L"\"");
    const HWND message = saver.WaitForWindow([](HWND candidate) { return WindowText(candidate) == L"imagesaver"; });
    ASSERT_NE(message, nullptr) << "no message box";
    ::PostMessageW(message, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(saver.WaitForExit(), 1u);
}

TEST_F(SaverProgramTest, ThePreviewIsAChildOfTheHostAtItsSizeAndEndsWithIt)
{
    HostWindow host;
    SaverProcess saver(L"/p " + host.Argument() + L" " + WriteCaptionShow());
    HWND preview = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<HWND> children = WindowsOf(saver.Id(), host.Handle());
        preview = children.empty() ? nullptr : children.front();
        return preview != nullptr || saver.ExitCode().has_value();
    }));
    ASSERT_NE(preview, nullptr) << "no child window in the host; the saver "
                                << (saver.ExitCode() ? "ended with " + std::to_string(*saver.ExitCode()) : "runs");
    EXPECT_EQ(::GetParent(preview), host.Handle());
    RECT hostArea{};
    RECT previewArea{};
    ::GetClientRect(host.Handle(), &hostArea);
    ::GetClientRect(preview, &previewArea);
    EXPECT_EQ(previewArea.right, hostArea.right);
    EXPECT_EQ(previewArea.bottom, hostArea.bottom);
    for (HWND own : WindowsOf(saver.Id()))
        ADD_FAILURE() << "a top-level window of its own: \"" << platform::Narrowed(WindowText(own), CP_UTF8) << '"';
    host.Destroy();
    EXPECT_EQ(saver.WaitForExit(), 0u);
}

// The password change is the system's own dialog, owned by the window given (Wine's answers at
// once); without a window nothing is called. The run ends either way, with no window of its own.
TEST_F(SaverProgramTest, ThePasswordChangeEndsTheRun)
{
    HostWindow host;
    for (const std::wstring& window : std::vector<std::wstring>{host.Argument(), L"0", L"xyz"}) {
        SaverProcess saver(L"/a " + window + L" " + WriteCaptionShow());
        EXPECT_EQ(saver.WaitForExit(), 0u);
    }
}

} // namespace
