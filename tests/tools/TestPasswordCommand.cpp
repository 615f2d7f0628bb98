/*
 * Runs the password command against an ini-backed store in a temporary folder and a stub locker
 * that counts how often it is asked whether it exists. The stub fails the test if it is ever told
 * to lock. Each Run opens the store anew from the same path, so runs share state only through the
 * file, and it captures that one run's stdout and stderr.
 */
#include "tools/PasswordCommand.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

class StubLocker final : public platform::SessionLocker {
public:
    // The command only checks whether a locker exists. A call here records a test failure but
    // still returns an answer, so the run goes on.
    Result Lock(std::intptr_t) override
    {
        ADD_FAILURE() << "the tool locked the session";
        return {Outcome::Locked, {}};
    }
    bool Answers() override
    {
        // The count lets tests check that only "on" looks for a locker, and that a save that fails
        // never reaches that check.
        ++Asked;
        return Present;
    }

    bool Present = true;
    int Asked = 0;
};

class PasswordCommandTest : public ::testing::Test {
protected:
    int Run(std::vector<std::string> args)
    {
        // The store is reopened for every run, so each run reads what the previous run saved to
        // the file, not anything held in memory.
        platform::IniRegistry store(storePath);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = RunPasswordCommandOn(args, store, locker);
        printed = testing::internal::GetCapturedStdout();
        complaints = testing::internal::GetCapturedStderr();
        return result;
    }

    TempFolder folder;
    // The file does not exist before the first run, and the first test expects that to read as
    // "off".
    const std::string storePath = (folder.Path() / "config" / "imagesaver" / "registry.ini").string();
    StubLocker locker;
    std::string printed;
    std::string complaints;
};

TEST_F(PasswordCommandTest, SwitchesThePasswordAndPrintsItsState)
{
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(printed, "off\n") << "without a store";
    ASSERT_EQ(Run({"on"}), 0);
    EXPECT_EQ(complaints, "");
    EXPECT_EQ(platform::IniRegistry(storePath).ReadValue("Control Panel\\desktop", "ScreenSaveUsePassword"), "1");
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(printed, "on\n");
    ASSERT_EQ(Run({"off"}), 0);
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(printed, "off\n");
    EXPECT_EQ(locker.Asked, 1) << "only switching on looks for a locker";
}

TEST_F(PasswordCommandTest, SwitchingOnWithoutALockerWarnsAndStillSwitches)
{
    locker.Present = false;
    ASSERT_EQ(Run({"on"}), 0);
    EXPECT_NE(complaints.find("no screen locker answers"), std::string::npos) << complaints;
    ASSERT_EQ(Run({}), 0);
    EXPECT_EQ(printed, "on\n");
}

TEST_F(PasswordCommandTest, RefusesWhatItCannotDo)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"maybe"}, {"ON"}, {"on", "off"}}) {
        // An unknown word, a word in the wrong case and two words each give exit code 2 with the
        // usage on stderr.
        EXPECT_EQ(Run(args), 2) << args[0];
        EXPECT_NE(complaints.find("usage:"), std::string::npos);
    }
    // A store that cannot be written is reported, and nothing is checked for a setting not made.
    folder.Write("config/imagesaver/registry.ini", "");
    ::chmod(storePath.c_str(), 0444);
    // With the file made read-only, the save fails and the command returns 1 before it looks for a
    // locker.
    EXPECT_EQ(Run({"on"}), 1);
    EXPECT_NE(complaints.find("cannot save the setting"), std::string::npos) << complaints;
    EXPECT_EQ(locker.Asked, 0);
}

} // namespace
