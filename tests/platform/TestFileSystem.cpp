#include "platform/FileSystem.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Letters from two scripts and a sign beyond Windows-1252, in UTF-8.
const std::string kUtf8Name = "\xC3\x89t\xC3\xA9 \xE6\x9D\xB1\xE4\xBA\xAC \xE2\x82\xAC.jpg";

TEST(FileNamesTest, ANameBeyondAsciiIsMadeFoundAndListedByTheSameBytes)
{
    const TempFolder folder;
    const std::string file = folder.Prefix() + kUtf8Name;
    std::ofstream(platform::ToFileSystemPath(file), std::ios::binary) << "picture";

    EXPECT_TRUE(platform::FileExists(file));
    const std::vector<std::string> names = platform::ListFileNames(folder.Prefix());
    EXPECT_EQ(names, std::vector<std::string>{kUtf8Name});
    EXPECT_EQ(platform::FromFileSystemPath(platform::ToFileSystemPath(file)), file);
#ifdef _WIN32
    // The system holds the letters themselves, not one character for each byte.
    EXPECT_EQ(platform::ToFileSystemPath(kUtf8Name).native(), L"\u00C9t\u00E9 \u6771\u4EAC \u20AC.jpg");
#endif
}

#ifdef _WIN32
// Settings files written on Windows keep names in its code page: a name that is no UTF-8 is read
// in Windows-1252, whose 0x80 is the euro sign, and comes back in UTF-8.
TEST(FileNamesTest, ANameInTheWindowsCodePageIsReadInIt)
{
    const std::filesystem::path path = platform::ToFileSystemPath("\xC9t\xE9 \x80.jpg");
    EXPECT_EQ(path.native(), L"\u00C9t\u00E9 \u20AC.jpg");
    EXPECT_EQ(platform::FromFileSystemPath(path), "\xC3\x89t\xC3\xA9 \xE2\x82\xAC.jpg");
}
#endif

} // namespace
