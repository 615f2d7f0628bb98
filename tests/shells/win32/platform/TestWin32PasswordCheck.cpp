/*
 * Tests Win32PasswordCheck and ChangeScreenSaverPassword against the fake component, copied into a
 * temporary folder that plays the system folder. The fake reports through environment variables:
 * the test sets FAKE_PASSWORD_DIALOG_ANSWER before a lock, then reads back the owner handle or the
 * change call's arguments.
 */
#include "shells/win32/platform/Win32PasswordCheck.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using Outcome = platform::SessionLocker::Outcome;

// Gives an empty string for an unset variable. It also gives one for a value of 256 characters or
// more, because GetEnvironmentVariableA then returns the size it needs rather than a length.
std::string Environment(const char* name)
{
    char value[256] = {};
    const DWORD length = ::GetEnvironmentVariableA(name, value, sizeof value);
    return length < sizeof value ? std::string(value, length) : std::string();
}

// A system folder of the test's own, holding the stand-in component under the names given.
class PasswordComponents : public ::testing::Test {
protected:
    void Install(const char* name)
    {
        std::filesystem::copy_file(FAKE_PASSWORD_COMPONENT, folder.Path() / name);
    }
    [[nodiscard]] std::string SystemFolder() const { return folder.Path().string() + "\\"; }

    TempFolder folder;
    // Any value will do: the components pass it on and never use it as a window.
    const HWND owner = reinterpret_cast<HWND>(static_cast<intptr_t>(-4711));
};

TEST_F(PasswordComponents, TheDialogsAnswerDecidesAndItIsOwnedByTheSaversWindow)
{
    Install("PASSWORD.CPL");
    platform::Win32PasswordCheck check(SystemFolder());
    EXPECT_TRUE(check.Answers());
    // Each pass clears the recorded owner first, so the owner check cannot pass on a value left by
    // the previous call.
    for (const auto& [answer, outcome] : {std::pair{"1", Outcome::Locked}, std::pair{"0", Outcome::Refused}}) {
        ::SetEnvironmentVariableA("FAKE_PASSWORD_DIALOG_ANSWER", answer);
        ::SetEnvironmentVariableA("FAKE_PASSWORD_DIALOG_OWNER", nullptr);
        EXPECT_EQ(check.Lock(reinterpret_cast<intptr_t>(owner)).outcome, outcome) << answer;
        EXPECT_EQ(Environment("FAKE_PASSWORD_DIALOG_OWNER"), "-4711");
    }
}

// Without the dialog's library, or without its export, nothing can ask for the password: the
// saver closes.
TEST_F(PasswordComponents, NoDialogMeansNoLocker)
{
    const std::string noFolder;
    EXPECT_EQ(platform::Win32PasswordCheck(noFolder).Lock(0).outcome, Outcome::NoLocker);
    platform::Win32PasswordCheck check(SystemFolder());
    EXPECT_FALSE(check.Answers()) << "an empty folder";
    EXPECT_EQ(check.Lock(0).outcome, Outcome::NoLocker);
    // This library has the right name but was built with FAKE_WITHOUT_DIALOG, so it lacks the
    // VerifyScreenSavePwd export. The same check object is asked again after the copy.
    std::filesystem::copy_file(FAKE_COMPONENT_WITHOUT_DIALOG, folder.Path() / "PASSWORD.CPL");
    EXPECT_FALSE(check.Answers()) << "a library without the dialog";
    EXPECT_EQ(check.Lock(0).outcome, Outcome::NoLocker);
}

TEST_F(PasswordComponents, ThePasswordChangeGoesToTheSystemsComponentWithTheSaversKey)
{
    EXPECT_EQ(platform::ChangeScreenSaverPassword(SystemFolder(), owner), -1) << "no MPR.DLL yet";
    Install("MPR.DLL");
    EXPECT_EQ(platform::ChangeScreenSaverPassword(SystemFolder(), owner), 7);
    // The fake joins its arguments with spaces: the key, the owner handle as a signed number, then
    // both reserved values. The 7 checked above is the fake's fixed return value.
    EXPECT_EQ(Environment("FAKE_PASSWORD_CHANGE_CALL"), "SCRSAVE -4711 0 0");
}

TEST(SystemFolderTest, EndsInASeparatorAndHoldsTheSystemsLibraries)
{
    const std::string folder = platform::SystemFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(std::filesystem::exists(folder + "kernel32.dll"));
}

} // namespace
