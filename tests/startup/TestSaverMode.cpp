#include "startup/SaverMode.h"

#include <gtest/gtest.h>

TEST(ParseCommandLineTest, ChoosesTheMode)
{
    struct Case {
        std::vector<std::string> args;
        TSaverMode mode;
        TWindowHandle parent;
        TWindowHandle foreground;
    } cases[] = {
        {{}, smDefault, 0, 0},
        {{"/c"}, smConfig, 0, 0},
        {{"/C"}, smConfig, 0, 0},
        {{"/c:4711"}, smConfig, 0, 0},
        {{"/s"}, smRun, 0, 77},
        {{"-s"}, smRun, 0, 77},
        {{"/x"}, smRun, 0, 77},
        {{"/p"}, smDefault, 0, 0},
        {{"/a"}, smDefault, 0, 0},
        {{"/p", "4711"}, smPreview, 4711, 0},
        {{"/P", "$1F"}, smPreview, 31, 0},
        {{"/a", "4711"}, smChangePassword, 4711, 0},
        {{"/a", "0"}, smChangePassword, 0, 0},
        {{"/a", "xyz"}, smChangePassword, 0, 0},
        {{"/"}, smDefault, 0, 0},
        {{""}, smDefault, 0, 0},
    };
    for (const Case& c : cases) {
        ParseCommandLine(c.args, [] { return TWindowHandle{77}; });
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(SaverMode, c.mode) << label;
        EXPECT_EQ(ParentWindow, c.parent) << label;
        EXPECT_EQ(PreviousForeground, c.foreground) << label;
    }
}

TEST(ParseCommandLineTest, ParentWindowIsASigned32BitInteger)
{
    const std::pair<const char*, TWindowHandle> cases[] = {
        {"4711", 4711}, {"-5", -5}, {"$ff", 255}, {"$FFFFFFFF", -1}, {"2147483647", 2147483647},
        {"2147483648", 0}, {"0x10", 0}, {"12a", 0}, {"", 0}};
    for (const auto& [text, handle] : cases)
        EXPECT_EQ(ParseParentWindow(text), handle) << text;
}

TEST(ChangeSaverPasswordTest, MakesNoCallOnLinux) { EXPECT_EQ(ChangeSaverPassword(), -1); }
