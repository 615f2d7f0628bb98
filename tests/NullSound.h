#pragma once

#include "tests/CStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Gives the home folder `home` ALSA settings that make the default sound device ALSA's null
// device, which takes samples as fast as they come and plays them nowhere. A program that runs
// with HOME there has a sound device on a machine without a sound card; where no sound server
// runs either, the drivers that try the server first fall back to it. ALSA reads these settings
// when it first opens a device, so HOME must be set before anything in the process plays sound.
inline void WriteNullSoundSettings(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home);
    std::ofstream(home / ".asoundrc") << "pcm.!default {\n    type null\n}\n";
}

// Set in the copy of a test program that RunTestWithNullSound starts.
constexpr const char* kNullSoundVariable = "IMAGESAVER_TEST_NULL_SOUND";

[[nodiscard]] inline bool RunningWithNullSound()
{
    return std::getenv(kNullSoundVariable) != nullptr;
}

// Runs the current test again in a fresh copy of the test program whose HOME is `home`, given
// the null sound settings, and fails the test here if it fails there; its output goes with this
// one's. A fresh process, because a sound library that has looked at its settings, or has seen
// the process fork, does not look again. The test calls this unless RunningWithNullSound().
inline void RunTestWithNullSound(const std::filesystem::path& home)
{
    WriteNullSoundSettings(home);
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> arguments = {"/proc/self/exe",
                                          std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()};
    std::vector<std::string> environment = {"HOME=" + home.string(), std::string(kNullSoundVariable) + "=1"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (!entry.starts_with("HOME=") && !entry.starts_with(std::string(kNullSoundVariable) + "="))
            environment.push_back(entry);
    }
    std::vector<char*> argv = CStringPointers(arguments);
    std::vector<char*> envp = CStringPointers(environment);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the copy with null sound died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the test failed with null sound";
}
