/*
 * Tests the Windows tool end to end by starting the built executable as a child process with
 * quoted UTF-8 arguments, sending its standard output and error to inheritable files in a
 * temporary folder, and checking the exit code and text. ToolProgramTest::Run builds the command
 * line with Quoted and numbers each run so that every run writes fresh files. It reads those files
 * back only after the process has ended. SavedPasswordSetting puts the registry password value
 * back around the test that switches it. Some tests call the in-process services_ directly, to
 * read images or to sniff sound files.
 */
#include "platform/FileSystem.h"
#include "shells/win32/platform/WideText.h"
#include "shells/win32/platform/Win32Registry.h"
#include "shells/win32/tools/Win32ToolServices.h"
#include "startup/SaverPassword.h"
#include "tests/TempFolder.h"
#include "tools/FrameCommands.h"
#include "tools/ImageFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// exitCode stays 0 if the process never started; Run has then already recorded a test failure.
struct ToolRun {
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};

// Reads in binary mode, so "\r\n" line ends stay as the tool wrote them; a file that cannot be
// opened gives an empty string.
std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `argument` quoted as the C runtime and CommandLineToArgvW split a command line.
std::wstring Quoted(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes matter only before a quote: before a literal quote each one is doubled and
        // one more escapes the quote, so a\"b becomes a\\\"b; elsewhere they pass unchanged.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

class ToolProgramTest : public testing::Test {
protected:
    // Runs imagesaver-tool.exe with `arguments` (UTF-8) and waits for it to end.
    ToolRun Run(const std::vector<std::string>& arguments)
    {
        // The program path is quoted too, so a build folder with spaces still splits as one
        // argument.
        std::wstring commandLine = Quoted(platform::ToFileSystemPath(IMAGESAVER_TOOL).wstring());
        for (const std::string& argument : arguments)
            commandLine += L" " + Quoted(platform::Widened(argument, CP_UTF8));
        // Files of each run's own: a file that a run before still held could not be started afresh.
        ++runs_;
        const std::filesystem::path outFile = folder_.Path() / ("stdout-" + std::to_string(runs_) + ".txt");
        const std::filesystem::path errFile = folder_.Path() / ("stderr-" + std::to_string(runs_) + ".txt");
        // bInheritHandle TRUE lets these file handles pass to the child, together with
        // bInheritHandles TRUE in CreateProcessW.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        const auto create = [&](const std::filesystem::path& file) {
            // CREATE_ALWAYS truncates, so a reused name could never show an earlier run's text.
            return ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        };
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // Only output and error are redirected; hStdInput stays null.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = create(outFile);
        startup.hStdError = create(errFile);
        PROCESS_INFORMATION process{};
        ToolRun run;
        // CreateProcessW may write into the command-line buffer, hence the non-const data() of a
        // local string.
        if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                              nullptr, &startup, &process)) {
            ADD_FAILURE() << "cannot start the tool: error " << ::GetLastError();
        } else {
            ::WaitForSingleObject(process.hProcess, INFINITE);
            ::GetExitCodeProcess(process.hProcess, &run.exitCode);
            ::CloseHandle(process.hThread);
            ::CloseHandle(process.hProcess);
        }
        ::CloseHandle(startup.hStdOutput);
        ::CloseHandle(startup.hStdError);
        run.out = FileText(outFile);
        run.err = FileText(errFile);
        return run;
    }

    std::string InFolder(const std::string& name) const
    {
        // Gives a UTF-8 path inside the temporary folder, the form Run and the services take.
        return platform::FromFileSystemPath(folder_.Path() / platform::ToFileSystemPath(name));
    }

    static std::string Demo(const std::string& relative)
    {
        return std::string(IMAGESAVER_DEMO_FOLDER) + "/" + relative;
    }

    TempFolder folder_;
    TWin32ToolServices services_;
    int runs_ = 0;
};

// The user's password setting, put back as it was after the test.
class SavedPasswordSetting {
public:
    // An absent value is held as nullopt, which makes the destructor delete the value rather than
    // write one.
    SavedPasswordSetting() : saved_(platform::Win32Registry().ReadValue(kPasswordKey, kPasswordValue)) {}
    ~SavedPasswordSetting()
    {
        HKEY key = nullptr;
        // If the key cannot be opened, nothing is restored.
        if (::RegOpenKeyExA(HKEY_CURRENT_USER, kPasswordKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return;
        if (saved_)
            ::RegSetValueExA(key, kPasswordValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(saved_->c_str()),
                             static_cast<DWORD>(saved_->size() + 1));
        else
            ::RegDeleteValueA(key, kPasswordValue);
        ::RegCloseKey(key);
    }
    SavedPasswordSetting(const SavedPasswordSetting&) = delete;
    SavedPasswordSetting& operator=(const SavedPasswordSetting&) = delete;

private:
    std::optional<std::string> saved_;
};

} // namespace

// One transition frame from a demo picture, written as a PNG and as a BMP, reads back as the very
// frame the engine draws, and the PNG is the 24-bit RGB file the Linux tool writes too.
TEST_F(ToolProgramTest, WritesAFrameThatReadsBack)
{
    const gfx::Bitmap oldFrame = ReadImageFile(services_, Demo("pictures/meadow.bmp"));
    // The new frame has the old one's size and a single colour, so the only difference comes from
    // the transition.
    const gfx::Bitmap newFrame(oldFrame.Width(), oldFrame.Height(), gfx::MakeColor(200, 30, 90));
    WriteImageFile(services_, InFolder("new.png"), newFrame);
    for (const char* out : {"frame.png", "frame.bmp"}) {
        SCOPED_TRACE(out);
        const ToolRun run = Run({"frame", "--style", "21", "--progress", "40", "--old", Demo("pictures/meadow.bmp"),
                                 "--new", InFolder("new.png"), "--out", InFolder(out)});
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        // The tool's file must equal the frame the engine draws in process for the same style and
        // progress.
        EXPECT_EQ(ReadImageFile(services_, InFolder(out)), DrawOneFrame(21, 40, 4, oldFrame, newFrame));
    }
    const std::string png = FileText(folder_.Path() / "frame.png");
    // At least 26 bytes are needed to index 24 and 25: the 8-byte signature, then the IHDR length
    // and type, width and height put bit depth at 24 and colour type at 25.
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png[24], 8) << "bits a channel";
    EXPECT_EQ(png[25], 2) << "colour type: red, green, blue";
}

// The password command sets the system's own screensaver password setting, which the saver reads.
TEST_F(ToolProgramTest, SwitchesTheSystemsPasswordSetting)
{
    // Restores the setting on scope exit, even when an expectation fails.
    const SavedPasswordSetting saved;
    // The order on, off, on sets each state from the other one, so a setting that never changes
    // cannot pass.
    for (const char* state : {"on", "off", "on"}) {
        SCOPED_TRACE(state);
        const ToolRun set = Run({"password", state});
        EXPECT_EQ(set.exitCode, 0u) << set.err;
        EXPECT_EQ(PasswordProtectionOn(platform::Win32Registry()), std::string(state) == "on");
        const ToolRun shown = Run({"password"});
        EXPECT_EQ(shown.exitCode, 0u) << shown.err;
        // Without a state, the command prints the current one followed by "\r\n".
        EXPECT_EQ(shown.out, std::string(state) + "\r\n") << shown.err;
    }
}

TEST_F(ToolProgramTest, RefusesBadArgumentsWithTheUsage)
{
    // A missing or unlisted command gets the general usage; a known command with a bad value gets
    // that command's own usage. Each case must end with exit code 2.
    const struct {
        std::vector<std::string> arguments;
        const char* usage;
    } cases[] = {
        {{}, "usage: imagesaver-tool COMMAND"},
        {{"sheet", "a.bmp"}, "usage: imagesaver-tool COMMAND"},
        {{"new", "show"}, "usage: imagesaver-tool COMMAND"},
        {{"password", "maybe"}, "usage: imagesaver-tool password"},
        {{"frame", "--style", "21", "--progress", "400"}, "usage: imagesaver-tool frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no command" : c.arguments.front());
        const ToolRun run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_NE(run.err.find(c.usage), std::string::npos) << run.err;
    }
    // The commands the Windows tool has, and only those.
    EXPECT_NE(Run({}).err.find("commands: compose frame password settings\r\n"), std::string::npos);
}

// Names outside the Windows code page pass from the command line to the files and to the messages
// unchanged.
TEST_F(ToolProgramTest, TakesNamesInAnyAlphabet)
{
    const std::string name = "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe6\x97\xa5\xe2\x82\xac";
    const ToolRun composed = Run({"compose", "--screen", "160x120", Demo("pictures/meadow.bmp"), "--out",
                                  InFolder(name + ".png")});
    EXPECT_EQ(composed.exitCode, 0u) << composed.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_.Path() / platform::ToFileSystemPath(name + ".png")));

    // A file that does not exist: the frame command fails with exit code 1 and must name it in its
    // error text.
    const std::string missing = InFolder(name + ".bmp");
    const ToolRun refused = Run({"frame", "--style", "1", "--progress", "1", "--old", missing, "--new", missing,
                                 "--out", InFolder("out.png")});
    EXPECT_EQ(refused.exitCode, 1u);
    EXPECT_NE(refused.err.find(name + ".bmp"), std::string::npos) << refused.err;
}

// Sound is told by the file's content: the system's sniffing for wave files, the signatures for
// MPEG audio and Ogg, whatever the name says.
TEST_F(ToolProgramTest, TellsSoundByContent)
{
    const auto copyAs = [&](const std::string& from, const std::string& name) {
        std::filesystem::copy_file(platform::ToFileSystemPath(from), folder_.Path() / name);
        return InFolder(name);
    };
    // The explicit length of 44 keeps the zero bytes inside the literal, which a C string would
    // cut off.
    std::ofstream(folder_.Path() / "tone.txt", std::ios::binary)
        << std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00"
                       "\x02\x00\x10\x00data\x00\x00\x00\x00",
                       44);
    // Text under an .mp3 name checks that the extension alone does not count as sound.
    std::ofstream(folder_.Path() / "notes.mp3") << "a line of text, not a tune\n";
    const struct {
        std::string file;
        bool sound;
    } cases[] = {
        {InFolder("tone.txt"), true},
        {copyAs(Demo("music/chime.mp3"), "chime.dat"), true},
        {copyAs(Demo("music/evening.ogg"), "evening.bin"), true},
        {InFolder("notes.mp3"), false},
        {copyAs(Demo("pictures/meadow.bmp"), "meadow.wav"), false},
    };
    // HoldsSound runs in process on the same services the tool uses.
    for (const auto& c : cases)
        EXPECT_EQ(services_.HoldsSound(c.file), c.sound) << c.file;
}

// The settings command finds the show's building tool where the saver finds it on Windows: in the
// user's registry, under the show's name.
TEST_F(ToolProgramTest, FindsTheBuildersFolderInTheSystemsRegistry)
{
    constexpr const char* kBuilderKey = "Software\\Morvance\\Demo";
    // Skipping avoids overwriting, then deleting, a key this session already had.
    if (platform::Win32Registry().KeyExists(kBuilderKey))
        GTEST_SKIP() << "this session has a builder key of its own for the demo show";
    // 12 is the 11 characters of the value plus its NUL.
    ASSERT_EQ(::RegSetKeyValueA(HKEY_CURRENT_USER, kBuilderKey, nullptr, REG_SZ, "C:\\Builder\\", 12), ERROR_SUCCESS);
    const ToolRun run = Run({"settings", Demo("Demo.002")});
    ::RegDeleteKeyA(HKEY_CURRENT_USER, kBuilderKey);
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    // The leading "\n" requires the setting to start a line of the output.
    EXPECT_NE(run.out.find("\nBack_Image_Path=C:\\Builder\\"), std::string::npos) << run.out;
}
