#include "platform/PictureLoader.h"

#include "platform/qt/QtPictureLoader.h"
#include "show/readers/GifReader.h"
#include "show/readers/JpegReader.h"
#include "tests/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using platform::TPictureError;

namespace {

// Each file goes to the reader its extension names, as the show does.
void Load(const std::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    if (extension == ".jpg")
        (void)ReadJpeg(file);
    else if (extension == ".gif")
        (void)ReadGif(file, 0);
    else
        (void)platform::QtPictureLoader().Load(file, extension, 0, {});
}

// The most memory the process has held at once, in bytes, since the last ResetPeakMemory.
int64_t PeakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

bool ResetPeakMemory() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

} // namespace

TEST(PictureLimits, RefuseEmptyAndOversizedPictures)
{
    struct Case {
        int64_t width, height;
        bool allowed;
    };
    const Case cases[] = {
        {1, 1, true},       {20000, 20000, true}, {20001, 1, false}, {1, 20001, false},
        {0, 10, false},     {10, -1, false},      {65535, 65535, false},
    };
    for (const Case& c : cases) {
        if (c.allowed)
            EXPECT_NO_THROW(platform::CheckPictureSize(c.width, c.height)) << c.width << " x " << c.height;
        else
            EXPECT_THROW(platform::CheckPictureSize(c.width, c.height), TPictureError)
                << c.width << " x " << c.height;
    }
    const platform::PictureLimits small{.maxSide = 100, .maxPixels = 1000};
    EXPECT_NO_THROW(platform::CheckPictureSize(10, 100, small));
    EXPECT_THROW(platform::CheckPictureSize(11, 100, small), TPictureError);
}

// Every file in malformed/ is cut short, damaged, or announces a picture far over the limits
// with only a few bytes behind the header. Each must be refused with TPictureError: no crash,
// no other exception, and never more memory than reading one picture may take.
TEST(MalformedPictures, AreRefusedByEveryReader)
{
    const bool peakKnown = ResetPeakMemory() && PeakMemory() > 0;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataFile("malformed"))) {
        ++files;
        const int64_t before = PeakMemory();
        EXPECT_THROW(Load(entry.path()), TPictureError) << entry.path().filename();
        if (peakKnown) {
            EXPECT_LT(PeakMemory() - before, platform::PictureLimits{}.maxBytes) << entry.path().filename();
        }
        ResetPeakMemory();
    }
    EXPECT_GE(files, 14);
}
