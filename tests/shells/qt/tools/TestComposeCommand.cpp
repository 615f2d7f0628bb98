/*
 * Runs the compose command with Qt's tool services on pictures written into a temporary folder,
 * capturing what it prints to stdout and stderr. Each run prints one line per composed picture,
 * giving its size and picture rectangle, and writes the last picture when --out is given. The exit
 * status is 0 on success, 1 when a file cannot be read, and 2 for bad arguments. Unreadable
 * entries are named on stderr while the others are still composed.
 */
#include "tools/ComposeCommand.h"

#include "shells/qt/tools/QtToolServices.h"
#include "tests/TempFolder.h"
#include "tools/ImageFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

constexpr gfx::ColorRef kInk = gfx::MakeColor(200, 40, 60);
constexpr gfx::ColorRef kColor = gfx::MakeColor(0, 0, 255);

class ComposeCommandTest : public ::testing::Test {
protected:
    // Fills the picture with kInk, so any kInk pixel in the output marks where the picture landed.
    std::string Picture(const std::string& name, int32_t width, int32_t height)
    {
        const std::string file = (folder.Path() / name).string();
        WriteImageFile(services, file, gfx::Bitmap(width, height, kInk));
        return file;
    }

    int Run(std::vector<std::string> args)
    {
        // Both streams are captured on each run, so printed and complaints hold only that run's
        // output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int result = RunComposeCommand(args, services);
        printed = testing::internal::GetCapturedStdout();
        complaints = testing::internal::GetCapturedStderr();
        return result;
    }

    TQtToolServices services;
    TempFolder folder;
    std::string printed;
    std::string complaints;
};

TEST_F(ComposeCommandTest, PrintsEachComposedPictureAndWritesTheLast)
{
    const std::string big = Picture("big.png", 800, 600);
    const std::string small = Picture("small.bmp", 400, 300);
    const std::string out = (folder.Path() / "out.png").string();
    // The background colour is passed as the integer value of the colour.
    ASSERT_EQ(Run({"--screen", "1024x768", big, small, "--color", std::to_string(kColor), "--out", out}), 0);
    // The second picture, 400x300, is centred in 803x603: (803 - 400) / 2 is 201.5 and its left
    // edge lands at 202, with its top at 152 in the same way.
    EXPECT_EQ(printed, big + " 800x600 PictureRect=0,0,800,600\n" + small +
                           " 803x603 PictureRect=202,152,602,452\n");
    const gfx::Bitmap written = ReadImageFile(services, out);
    ASSERT_EQ(written.Width(), 803);
    // Pixel 0,0 lies outside the centred picture, so it shows the --color background; 202,152 is
    // the picture's top left corner and shows kInk.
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
    // With --fit, the 2000x1000 picture is scaled down to the screen's width of 1024, so its
    // height halves to 512.
    EXPECT_EQ(printed, wide + " 1024x768 PictureRect=0,0,1024,512\n");
    ASSERT_EQ(Run({"--screen", "640x480", "--bg-image", tile, "--bg-mode", "1", wide}), 0);
    // Without --fit, the wide picture keeps its own 2000x1000 rectangle, larger than the 640x480
    // screen.
    EXPECT_EQ(printed, wide + " 640x480 PictureRect=0,0,2000,1000\n");
}

TEST_F(ComposeCommandTest, RefusesBadArgumentsAndUnreadableFiles)
{
    const std::string picture = Picture("p.png", 10, 10);
    // Usage errors: no screen, no picture, a zero width, a background image without a mode, a mode
    // of 3, a caption position of 256, an unknown option, and --out with no value.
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
    // A file that cannot be read, whether it is a background or the picture itself, gives 1 rather
    // than the usage status 2.
    EXPECT_EQ(Run({"--screen", "64x64", "--bg-image", "missing.png", "--bg-mode", "2", picture}), 1);
    EXPECT_EQ(Run({"--screen", "64x64", "missing.png", "--out", (folder.Path() / "o.png").string()}), 1);
    const std::string fifo = (folder.Path() / "fifo.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Run({"--screen", "64x64", "--bg-image", fifo, "--bg-mode", "2", picture}), 1);
    // ReadImageFile itself throws runtime_error on the FIFO and returns control instead of waiting
    // on the pipe.
    EXPECT_THROW((void)ReadImageFile(services, fifo), std::runtime_error);
}

// Each file that cannot be read gets a line with the reason, and the others are still
// composed. A FIFO named like a picture would block the tool for good if it were opened.
TEST_F(ComposeCommandTest, NamesEveryUnreadablePictureWithItsReason)
{
    const std::string good = Picture("good.png", 20, 10);
    const std::string fifo = (folder.Path() / "fifo.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string loop = (folder.Path() / "loop.jpg").string();
    // The link points to its own name, so following it loops.
    std::filesystem::create_symlink("loop.jpg", loop);
    const std::string folderNamedLikeAPicture = (folder.Path() / "album.bmp").string();
    std::filesystem::create_directory(folderNamedLikeAPicture);
    const std::string missing = (folder.Path() / "missing.gif").string();
    const std::string corrupt = folder.Write("corrupt.png", "not a picture at all");

    const std::vector<std::string> unreadable = {fifo, loop, folderNamedLikeAPicture, missing, corrupt};
    std::vector<std::string> args = {"--screen", "64x64"};
    args.insert(args.end(), unreadable.begin(), unreadable.end());
    args.push_back(good);
    EXPECT_EQ(Run(args), 1);
    EXPECT_EQ(printed, good + " 20x10 PictureRect=0,0,20,10\n");

    // Qt's PNG reader lets libpng print a message of its own; only the tool's lines count here.
    std::vector<std::string> lines;
    std::istringstream stream(complaints);
    for (std::string line; std::getline(stream, line);) {
        // Only lines that begin with the temporary folder's prefix come from the tool, and they
        // must follow the order in which the files were given.
        if (line.starts_with(folder.Prefix()))
            lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), unreadable.size()) << complaints;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string prefix = unreadable[i] + ": cannot read: ";
        // Each line must carry a reason after the prefix, so a line that stops right at the prefix
        // fails.
        EXPECT_TRUE(lines[i].starts_with(prefix) && lines[i].size() > prefix.size()) << lines[i];
    }
}

} // namespace
