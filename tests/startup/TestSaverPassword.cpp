#include "startup/SaverPassword.h"

#include "platform/MemoryRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Outcome = platform::SessionLocker::Outcome;

class RecordingInhibitor final : public platform::ScreenSaverInhibitor {
public:
    void SetSaverRunning(bool running) override { Calls.push_back(running); }
    std::vector<bool> Calls;
};

class RecordingCursor final : public platform::CursorDisplay {
public:
    void SetCursorVisible(bool visible) override { Changes.push_back(visible); }
    std::vector<bool> Changes;
};

// Answers every Lock request the same way and notes whether the pointer was visible then, and
// which window asked.
class FakeLocker final : public platform::SessionLocker {
public:
    explicit FakeLocker(const platform::CursorCounter& cursor) : cursor_(cursor) {}

    Result Lock(std::intptr_t ownerWindow) override
    {
        PointerVisibleWhenAsked.push_back(cursor_.Visible());
        OwnersAsked.push_back(ownerWindow);
        return Answer;
    }
    bool Answers() override { return Answer.outcome != Outcome::NoLocker; }

    Result Answer{Outcome::Locked, {}};
    std::vector<bool> PointerVisibleWhenAsked;
    std::vector<std::intptr_t> OwnersAsked;

private:
    const platform::CursorCounter& cursor_;
};

class SaverPasswordTest : public ::testing::Test {
protected:
    // A window handle as the system gives it, which may be negative as a 32-bit number.
    static constexpr TWindowHandle kSaverWindow = -4711;

    // Asks whether the saver, running with a hidden pointer, may close, and keeps what it said on
    // stderr.
    bool MayCloseWhileRunning()
    {
        saver.SetSaverRunning(false, true);
        testing::internal::CaptureStderr();
        const bool mayClose = saver.VerifySaverPassword(kSaverWindow, true);
        complaints = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(cursor.Visible()) << "the pointer stays shown after the check";
        saver.SetSaverRunning(true, true);
        return mayClose;
    }

    RecordingInhibitor inhibitor;
    RecordingCursor display;
    platform::CursorCounter cursor{display};
    platform::MemoryRegistry registry;
    FakeLocker locker{cursor};
    TSaverSystem saver{inhibitor, cursor, registry, locker};
    std::string complaints;
};

TEST_F(SaverPasswordTest, RunningFlagFollowsTheSaverAndThePointerHidesUnlessShown)
{
    saver.SetSaverRunning(false, true);
    EXPECT_FALSE(cursor.Visible());
    saver.SetSaverRunning(true, true);
    EXPECT_TRUE(cursor.Visible());
    EXPECT_EQ(inhibitor.Calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(display.Changes, (std::vector<bool>{false, true}));
}

TEST_F(SaverPasswordTest, ClosingShowsThePointerOnceEvenWhenItWasNeverHidden)
{
    saver.SetSaverRunning(false, false); // "ShowCursor" set
    saver.SetSaverRunning(true, true);
    EXPECT_EQ(cursor.Count(), 1);
    EXPECT_TRUE(display.Changes.empty());
}

TEST_F(SaverPasswordTest, WithoutPasswordProtectionTheLockerIsNotAsked)
{
    locker.Answer = {Outcome::Refused, "no"};
    EXPECT_TRUE(MayCloseWhileRunning()) << "no value at all";
    for (const char* value : {"0", "not a number", ""}) {
        registry.SetValue("Control Panel\\desktop", "ScreenSaveUsePassword", value);
        EXPECT_TRUE(MayCloseWhileRunning()) << value;
    }
    EXPECT_TRUE(locker.PointerVisibleWhenAsked.empty());
    EXPECT_TRUE(complaints.empty());
}

TEST_F(SaverPasswordTest, WithPasswordProtectionTheSaverClosesOnlyWhenTheLockerDoesNotRefuse)
{
    struct Case {
        Outcome answer;
        bool mayClose;
        const char* complaint; // part of the one line on stderr, or empty for silence
    };
    const Case cases[] = {
        {Outcome::Locked, true, ""},
        {Outcome::Refused, false, "refused to lock the session (busy), so the saver stays"},
        {Outcome::NoLocker, true, "no screen locker answered (busy), so the saver closes without locking"},
    };
    // Any integer but 0 switches protection on, as the profile rules read it.
    registry.SetValue("control panel\\DESKTOP", "screensaveusepassword", "$1");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.complaint);
        locker.Answer = {test.answer, test.answer == Outcome::Locked ? "" : "busy"};
        EXPECT_EQ(MayCloseWhileRunning(), test.mayClose);
        EXPECT_NE(complaints.find(test.complaint), std::string::npos) << complaints;
        EXPECT_EQ(std::count(complaints.begin(), complaints.end(), '\n'), test.complaint[0] ? 1 : 0);
    }
    // The pointer was shown while the locker was asked, and hidden again after each answer.
    EXPECT_EQ(locker.PointerVisibleWhenAsked, (std::vector<bool>{true, true, true}));
    // The locker's dialog, where it has one, belongs to the saver's window.
    EXPECT_EQ(locker.OwnersAsked, (std::vector<std::intptr_t>(3, kSaverWindow)));
    EXPECT_EQ(cursor.Count(), 0);
}

} // namespace
