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
std::vector<std::string> Environment(const TempFolder& folder)
{
    const char* path = std::getenv("PATH");
    std::vector<std::string> environment = {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
                                            "HOME=" + (folder.Path() / "home").string(),
                                            "XDG_CONFIG_HOME=" + (folder.Path() / "config").string(),
                                            "XDG_RUNTIME_DIR=" + (folder.Path() / "runtime").string()};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name); value != nullptr)
            environment.push_back(std::string(name) + "=" + value);
    }
    return environment;
}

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
