#include "platform/PictureLoader.h"
#include "platform/qt/QtPictureLoader.h"
#include "show/readers/GifReader.h"
#include "show/readers/JpegReader.h"

#include "TestData.h"

#include <gtest/gtest.h>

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
// no other exception, no giant allocation.
TEST(MalformedPictures, AreRefusedByEveryReader)
{
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestDataFile("malformed"))) {
        ++files;
        EXPECT_THROW(Load(entry.path()), TPictureError) << entry.path().filename();
    }
    EXPECT_GE(files, 12);
}
