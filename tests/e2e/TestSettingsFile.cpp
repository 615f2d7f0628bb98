// The real programs meeting a settings file that cannot be read as one: each ends at once with
// one line that names the file and what it is, and status 1, instead of waiting on a FIFO for good
// or reading a device until memory runs out.
#include "Process.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// What the programs see: a private home and runtime folder, and no display, since they must
// end before they would open one.
std::vector<std::string> Environment(const TempFolder& folder) { return PrivateEnvironment(folder.Path()); }

} // namespace

TEST(SettingsFile, WhatIsNoSettingsFileEndsTheProgramsWithOneLine)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "runtime");
    std::filesystem::permissions(folder.Path() / "runtime", std::filesystem::perms::owner_all);
    const std::filesystem::path file = folder.Path() / "Show.002";
    const struct {
        const char* name;
        std::function<void()> make;
        const char* says;
    } files[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is a FIFO"},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }, "is a device"},
    };
    const struct {
        std::vector<std::string> argv;
        std::string prefix;
    } programs[] = {
        {{IMAGESAVER_PROGRAM, "--show", file.string(), "/s"}, "imagesaver: "},
        {{IMAGESAVER_TOOL, "settings", file.string()}, "imagesaver-tool: "},
    };
    for (const auto& [name, make, says] : files) {
        std::filesystem::remove(file);
        make();
        for (const auto& [argv, prefix] : programs) {
            SCOPED_TRACE(std::string(name) + ", " + prefix);
            const std::string errors = folder.Write("errors.txt", "");
            const int errorFile = ::open(errors.c_str(), O_WRONLY);
            Process program(argv, Environment(folder), folder.Path().string(), -1, errorFile);
            ::close(errorFile);
            EXPECT_EQ(program.WaitForExit(20s), 1);
            const std::string message = ReadFileBytes(errors);
            EXPECT_EQ(message, prefix + file.string() + " " + says + ", not a regular file\n");
        }
    }
}

// The saver's own store of system settings is read the same way, by the saver and by the tool
// that changes it.
TEST(SettingsFile, AStoreThatIsAFifoEndsTheProgramsWithOneLine)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "runtime");
    std::filesystem::permissions(folder.Path() / "runtime", std::filesystem::perms::owner_all);
    const std::string show = folder.Write("Show.002", "[Set]\r\n");
    const std::filesystem::path store = folder.Path() / "config" / "imagesaver" / "registry.ini";
    std::filesystem::create_directories(store.parent_path());
    ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
    const struct {
        std::vector<std::string> argv;
        std::string prefix;
    } programs[] = {
        {{IMAGESAVER_PROGRAM, "--show", show, "/s"}, "imagesaver: "},
        {{IMAGESAVER_TOOL, "settings", show}, "imagesaver-tool: "},
        {{IMAGESAVER_TOOL, "password", "on"}, "imagesaver-tool: "},
    };
    for (const auto& [argv, prefix] : programs) {
        SCOPED_TRACE(argv[1]);
        const std::string errors = folder.Write("errors.txt", "");
        const int errorFile = ::open(errors.c_str(), O_WRONLY);
        Process program(argv, Environment(folder), folder.Path().string(), -1, errorFile);
        ::close(errorFile);
        EXPECT_EQ(program.WaitForExit(20s), 1);
        EXPECT_EQ(ReadFileBytes(errors), prefix + store.string() + " is a FIFO, not a regular file\n");
    }
}
