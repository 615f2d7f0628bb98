#include "startup/SaverPassword.h"

#include "platform/MemoryRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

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

class SaverPasswordTest : public ::testing::Test {
protected:
    RecordingInhibitor inhibitor;
    RecordingCursor display;
    platform::CursorCounter cursor{display};
    platform::MemoryRegistry registry;
    TSaverSystem saver{inhibitor, cursor, registry};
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

TEST_F(SaverPasswordTest, ClosingIsAllowedWhateverTheRegistrySays)
{
    // No password dialog exists here: protection switched on still allows closing, and the
    // pointer, shown for the check, is hidden again.
    EXPECT_TRUE(saver.VerifySaverPassword(0, true));
    for (const char* value : {"0", "1", "not a number"}) {
        registry.SetValue("Control Panel\\desktop", "ScreenSaveUsePassword", value);
        saver.SetSaverRunning(false, true);
        EXPECT_TRUE(saver.VerifySaverPassword(0, true)) << value;
        EXPECT_FALSE(cursor.Visible()) << value;
        saver.SetSaverRunning(true, true);
    }
    EXPECT_EQ(cursor.Count(), 0);
}

} // namespace
