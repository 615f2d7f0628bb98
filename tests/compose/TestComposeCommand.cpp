/*
 * Tests the compose tool by running RunComposeCommand on argument lists and checking three things:
 * what it prints, the picture it writes and its exit code. Each test draws solid pictures into its
 * own TempFolder. Run captures standard output, one line per composed picture. As the tests
 * expect, a good run exits with 0, bad usage with 2, and a file that cannot be read with 1.
 */
#include "tools/ComposeCommand.h"

#include "tools/ImageFiles.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Every test picture is filled with kInk and the background is set to kColor. A pixel in the
// output then shows which of the two covers that spot.
constexpr gfx::ColorRef kInk = gfx::MakeColor(200, 40, 60);
constexpr gfx::ColorRef kColor = gfx::MakeColor(0, 0, 255);

class ComposeCommandTest : public ::testing::Test {
protected:
    // Writes a width by height bitmap filled with kInk into the test folder under the given name
    // and returns its full path. The tests pick .png and .bmp names.
    std::string Picture(const std::string& name, int32_t width, int32_t height)
    {
        const std::string file = (folder.Path() / name).string();
        WriteImageFile(file, gfx::Bitmap(width, height, kInk));
        return file;
    }

    // Each call replaces `printed`, so a test that runs twice checks only the second run's output.
    int Run(std::vector<std::string> args)
    {
        testing::internal::CaptureStdout();
        const int result = RunComposeCommand(args);
        printed = testing::internal::GetCapturedStdout();
        return result;
    }

    TempFolder folder;
    std::string printed;
};

TEST_F(ComposeCommandTest, PrintsEachComposedPictureAndWritesTheLast)
{
    const std::string big = Picture("big.png", 800, 600);
    const std::string small = Picture("small.bmp", 400, 300);
    const std::string out = (folder.Path() / "out.png").string();
    // The colour is passed as its decimal integer value through std::to_string.
    ASSERT_EQ(Run({"--screen", "1024x768", big, small, "--color", std::to_string(kColor), "--out", out}), 0);
    // The second rect is 400 by 300 (602−202, 452−152), so the smaller picture keeps its own size.
    EXPECT_EQ(printed, big + " 800x600 PictureRect=0,0,800,600\n" + small +
                           " 803x603 PictureRect=202,152,602,452\n");
    // Only the last picture is written, so its width of 803 matches the second printed line. (0,0)
    // lies outside the picture rect and (202,152) is the rect's top-left corner.
    const gfx::Bitmap written = ReadImageFile(out);
    ASSERT_EQ(written.Width(), 803);
    EXPECT_EQ(written.PixelAt(0, 0), kColor);
    EXPECT_EQ(written.PixelAt(202, 152), kInk);
}

TEST_F(ComposeCommandTest, FitsCaptionsAndBackgroundsAsTheSlideshowDoes)
{
    const std::string wide = Picture("wide.png", 2000, 1000);
    const std::string tile = Picture("tile.png", 16, 16);
    ASSERT_EQ(Run({"--screen", "1024x768", "--fit", "--caption", "Bay", "--caption-position", "1",
                   "--font-size", "14", wide}),
              0);
    // --fit scales 2000x1000 to the screen's width: 1024 wide and 512 high keeps the 2:1 ratio.
    EXPECT_EQ(printed, wide + " 1024x768 PictureRect=0,0,1024,512\n");
    // The background run has no --fit, so the picture rect keeps the full 2000x1000.
    ASSERT_EQ(Run({"--screen", "640x480", "--bg-image", tile, "--bg-mode", "1", wide}), 0);
    EXPECT_EQ(printed, wide + " 640x480 PictureRect=0,0,2000,1000\n");
}

TEST_F(ComposeCommandTest, RefusesBadArgumentsAndUnreadableFiles)
{
    const std::string picture = Picture("p.png", 10, 10);
    // In turn these cases have: no screen, no pictures, a zero width, a background image without
    // --bg-mode, a --bg-mode of 3, a caption position too large for a byte, an unknown option and
    // --out with no value.
    const std::vector<std::vector<std::string>> usages = {
        {picture},
        {"--screen", "1024x768"},
        {"--screen", "0x768", picture},
        {"--screen", "1024x768", "--bg-image", picture, picture},
        {"--screen", "1024x768", "--bg-mode", "3", "--bg-image", picture, picture},
        {"--screen", "1024x768", "--caption-position", "256", picture},
        {"--screen", "1024x768", "--frobnicate", picture},
        {"--screen", "1024x768", picture, "--out"},
    };
    for (const auto& args : usages)
        EXPECT_EQ(Run(args), 2) << testing::PrintToString(args);
    // A background file that cannot be read gives 1, just as a missing picture does.
    EXPECT_EQ(Run({"--screen", "64x64", "--bg-image", "missing.png", "--bg-mode", "2", picture}), 1);
    EXPECT_EQ(Run({"--screen", "64x64", "missing.png", "--out", (folder.Path() / "o.png").string()}), 1);
}

} // namespace
