/*
 * Tests TExitRules, which judges each key, click or mouse move against the saver settings and
 * reports whether to try closing and whether the input is handled. It also tests
 * ClosingMessageText, which turns the stored closing message into display text. Settings come from
 * Make, built on a small ExitSettings struct. Mouse moves count against an allowance that
 * RestoreMouseMoveAllowance refills, so each rules object must see its moves in order.
 */
#include "slideshow/ExitRules.h"

#include <gtest/gtest.h>

namespace {

// The defaults match the "defaults" case: keys and clicks close, moves do not.
struct ExitSettings {
    bool onlyEsc = false;
    bool showCursor = false;
    bool keyboard = true;
    bool mouseMove = false;
    bool mousePress = true;
};

// Aggregate order matters to callers such as Make({true}), which sets only onlyEsc: the fields run
// onlyEsc, showCursor, keyboard, mouseMove, mousePress.
TSaverSetting Make(const ExitSettings& s)
{
    TSaverSetting settings{};
    settings.OnlyEscKeyExit = s.onlyEsc;
    settings.ShowCursor = s.showCursor;
    settings.KeyboardPress = s.keyboard;
    settings.MouseMove = s.mouseMove;
    settings.MousePress = s.mousePress;
    return settings;
}

// Closes for a move only once the allowance is used up.
bool SeventhMoveCloses(TExitRules& rules)
{
    // A close inside the allowance makes the answer false, so a rule that closes on the very first
    // move does not read as closing here.
    for (int move = 0; move < TExitRules::kMouseMoveAllowance; ++move) {
        if (rules.Judge(TSaverInput::MouseMove).tryToClose)
            return false;
    }
    return rules.Judge(TSaverInput::MouseMove).tryToClose;
}

TEST(ExitRulesTest, WhichInputEndsTheSaver)
{
    constexpr int kOtherKey = 65;
    const struct {
        const char* name;
        ExitSettings settings;
        bool escCloses;
        bool keyCloses;
        bool clickCloses;
        bool movesClose;
    } cases[] = {
        {"defaults", {}, true, true, true, false},
        {"only Esc, even with every other exit on", {true, false, true, true, true}, true, false, false, false},
        {"pointer shown: any key, keyboard exit off", {false, true, false, true, true}, true, true, false, false},
        {"mouse move on", {false, false, true, true, true}, true, true, true, true},
        {"nothing on", {false, false, false, false, false}, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TSaverSetting settings = Make(c.settings);
        TExitRules rules(settings);
        EXPECT_EQ(rules.Judge(TSaverInput::KeyDown, TExitRules::kEscapeKey).tryToClose, c.escCloses);
        // With the pointer shown, a key other than Esc closes even though keyboard exit is off;
        // with nothing on, even Esc does not close.
        EXPECT_EQ(rules.Judge(TSaverInput::KeyDown, kOtherKey).tryToClose, c.keyCloses);
        EXPECT_EQ(rules.Judge(TSaverInput::ButtonDown).tryToClose, c.clickCloses);
        EXPECT_EQ(SeventhMoveCloses(rules), c.movesClose);
    }
}

TEST(ExitRulesTest, AClosingClickIsSwallowedWhileKeysAndMovesGoOn)
{
    const TSaverSetting settings = Make({false, false, true, true, true});
    TExitRules rules(settings);
    EXPECT_TRUE(rules.Judge(TSaverInput::ButtonDown).handled);
    EXPECT_FALSE(rules.Judge(TSaverInput::KeyDown, 65).handled);
    EXPECT_FALSE(rules.Judge(TSaverInput::MouseMove).handled);

    // Only-Esc stays on while clicks are still switched on, so a click neither closes nor is
    // swallowed.
    const TSaverSetting ignoringClicks = Make({true});
    TExitRules escOnly(ignoringClicks);
    EXPECT_FALSE(escOnly.Judge(TSaverInput::ButtonDown).handled);
}

TEST(ExitRulesTest, SixMovesPerTimerPeriodAreJitter)
{
    const TSaverSetting settings = Make({false, false, true, true, true});
    TExitRules rules(settings);
    for (int period = 0; period < 3; ++period) {
        for (int move = 0; move < 6; ++move)
            EXPECT_FALSE(rules.Judge(TSaverInput::MouseMove).tryToClose);
        // Refilling after every six moves keeps them all from closing; only a seventh move within
        // one period closes.
        rules.RestoreMouseMoveAllowance();
    }
    for (int move = 0; move < 6; ++move)
        EXPECT_FALSE(rules.Judge(TSaverInput::MouseMove).tryToClose);
    EXPECT_TRUE(rules.Judge(TSaverInput::MouseMove).tryToClose);
}

TEST(ClosingMessageTextTest, EveryDoubleDollarBreaksTheLineAndTheBytesBecomeDisplayText)
{
    struct Case {
        std::string nagText;
        std::string shown;
    };
    // Pairs of dollars are taken left to right, so three give a break and a lone dollar. A byte
    // that is not valid UTF-8 becomes UTF-8 as a single-byte character, while input already in
    // UTF-8 is left as is.
    const Case cases[] = {
        {"", ""},
        {"Thank you for watching", "Thank you for watching"},
        {"Line one$$Line two", "Line one\r\nLine two"},
        {"$$$$", "\r\n\r\n"},
        {"Three $$$ dollars", "Three \r\n$ dollars"},
        {"A lone $ stays", "A lone $ stays"},
        {"Ends in $", "Ends in $"},
        {"Caf\xE9$$", "Caf\xC3\xA9\r\n"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClosingMessageText(c.nagText), c.shown) << c.nagText;
}

} // namespace
