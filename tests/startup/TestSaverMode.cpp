/*
 * Table-driven tests for how the screensaver reads its command line. They cover choosing the mode
 * and window handles, parsing window ids, and separating daemon switches from the saver's own
 * arguments. ParseCommandLine writes the globals SaverMode, ParentWindow and PreviousForeground,
 * which each case reads back straight after the call. ParseStartOptions instead returns a
 * TStartOptions and throws TUsageError for argument lines it cannot run.
 */
#include "startup/SaverMode.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(ParseCommandLineTest, ChoosesTheMode)
{
    // One row per argument list, with the three global values expected after parsing it.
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
        // The callback returns 77. Only the /s, -s and /x rows expect a foreground of 77, so only
        // run mode may ask for it.
        ParseCommandLine(c.args, [] { return TWindowHandle{77}; });
        // A row with no arguments is labelled "(none)" because args[0] would be out of range.
        const std::string label = c.args.empty() ? "(none)" : c.args[0];
        // The globals carry over between rows. Rows expecting 0 after earlier nonzero rows, such
        // as "/p" after "/x", catch a parse that fails to reset them.
        EXPECT_EQ(SaverMode, c.mode) << label;
        EXPECT_EQ(ParentWindow, c.parent) << label;
        EXPECT_EQ(PreviousForeground, c.foreground) << label;
    }
}

TEST(ParseCommandLineTest, ParentWindowIsASigned32BitInteger)
{
    // Decimal or '$' hex, kept in signed 32 bits. "$FFFFFFFF" wraps to -1, while decimal
    // "2147483648" overflows and gives 0, as do a "0x" prefix, trailing letters and empty text.
    const std::pair<const char*, TWindowHandle> cases[] = {
        {"4711", 4711}, {"-5", -5}, {"$ff", 255}, {"$FFFFFFFF", -1}, {"2147483647", 2147483647},
        {"2147483648", 0}, {"0x10", 0}, {"12a", 0}, {"", 0}};
    for (const auto& [text, handle] : cases)
        EXPECT_EQ(ParseParentWindow(text), handle) << text;
}

// The Windows form is the program's own, tested with the system's password components.
#ifndef _WIN32
TEST(ChangeSaverPasswordTest, MakesNoCallOnLinux) { EXPECT_EQ(ChangeSaverPassword(), -1); }
#endif

TEST(ParseWindowIdTest, DecimalOrHexadecimalUnsigned32Bit)
{
    // Unlike ParseParentWindow, this takes a 0x/0X prefix and refuses '$'. Zero, values past
    // 4294967295, signs, junk and empty text give no value.
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"4711", 4711},         {"0x1c00003", 0x1c00003}, {"0XFF", 255},         {"4294967295", 4294967295u},
        {"4294967296", {}},     {"0x100000000", {}},      {"0", {}},             {"0x", {}},
        {"$ff", {}},            {"-5", {}},               {"12a", {}},           {"", {}}};
    for (const auto& [text, id] : cases)
        EXPECT_EQ(ParseWindowId(text), id) << text;
}

TEST(ParseStartOptionsTest, TakesOutThePlatformsSwitchesWhereverTheyStand)
{
    struct Case {
        std::vector<std::string> args;
        // A null pointer means the variable is unset. An empty string counts as set, which is why
        // "-root" with "" gives kRootWindow rather than a parsed id.
        const char* environmentWindow;
        std::optional<std::string> show;
        std::optional<uint32_t> daemonWindow;
        std::vector<std::string> saverArgs;
    } cases[] = {
        {{"/p", "4711"}, "0x99", {}, {}, {"/p", "4711"}},
        {{"--show", "/s/A.002", "/s"}, nullptr, "/s/A.002", {}, {"/s"}},
        {{"/p", "4711", "--show", "A.002"}, nullptr, "A.002", {}, {"/p", "4711"}},
        {{"-window-id", "0x2a"}, "0x99", {}, 42, {}},
        {{"-root", "-window-id", "42"}, "0x99", {}, 42, {}},
        {{"-root"}, "0x99", {}, 0x99, {}},
        {{"-root", "--show", "A.002"}, nullptr, "A.002", TStartOptions::kRootWindow, {}},
        {{"-root"}, "", {}, TStartOptions::kRootWindow, {}},
        // Without -root the environment is not looked at: a saver started by hand from a
        // daemon's session runs as asked.
        {{"/s"}, "0x99", {}, {}, {"/s"}},
        // XScreenSaver 6 hands its programs their switches with two dashes.
        {{"--root"}, "0x99", {}, 0x99, {}},
        {{"--show", "A.002", "--root"}, nullptr, "A.002", TStartOptions::kRootWindow, {}},
        {{"--window-id", "0x2a"}, "0x99", {}, 42, {}},
        // Its settings program previews a saver by appending the window id to the saver's line:
        // the id wins over -root, whatever the environment says.
        {{"-root", "--show", "A.002", "--window-id", "0x6019C2"}, "0x99", "A.002", 0x6019C2, {}},
        {{"--root", "--window-id", "0x6019C2"}, "garbage", {}, 0x6019C2, {}},
        {{"-window-id", "42", "--root"}, nullptr, {}, 42, {}},
    };
    for (const Case& c : cases) {
        // The label joins every argument with a trailing space, since the switches' order decides
        // the outcome.
        std::string label;
        for (const std::string& arg : c.args)
            label += arg + " ";
        // Passing the environment value in lets each row fix it. For example, "-root" with "0x99"
        // gives 0x99, while an explicit window id overrides it.
        const TStartOptions options = ParseStartOptions(c.args, c.environmentWindow);
        EXPECT_EQ(options.showSettingsFile, c.show) << label;
        EXPECT_EQ(options.daemonWindow, c.daemonWindow) << label;
        EXPECT_EQ(options.saverArgs, c.saverArgs) << label;
    }
}

TEST(ParseStartOptionsTest, RefusesWhatCannotBeRun)
{
    // Each pair is an argument list with the environment value. Refused rows include a missing or
    // unparsable window id, zero, an unparsable environment under -root, and daemon switches mixed
    // with saver switches in either order.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--show"}, nullptr},
        {{"/s", "-window-id"}, nullptr},
        {{"-window-id", "xyz"}, nullptr},
        {{"-window-id", "0"}, nullptr},
        {{"-root"}, "garbage"},
        {{"-window-id", "42", "/s"}, nullptr},
        {{"/p", "4711", "-root"}, nullptr},
        {{"--window-id"}, nullptr},
        {{"--window-id", "xyz"}, nullptr},
        {{"--root"}, "garbage"},
        // A daemon's window with a screensaver switch stays refused, with both daemon switches too.
        {{"--root", "/s"}, nullptr},
        {{"/c", "--window-id", "42"}, nullptr},
        {{"-root", "/p", "4711", "--window-id", "42"}, nullptr},
    };
    // The (void) cast keeps the returned options from being discarded silently. Only the thrown
    // TUsageError is checked, and each failure is labelled with the first argument.
    for (const auto& [args, environmentWindow] : cases)
        EXPECT_THROW((void)ParseStartOptions(args, environmentWindow), TUsageError) << args.front();
}
