#include "settings/MediaLists.h"

#include "platform/MemoryRegistry.h"
#include "settings/Settings.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A show folder "show/" with the program "Show", a pictures folder "pics/" and the building
// tool's folder "builder/" with its samples.
class MediaListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        show = folder.Prefix() + "show/";
        pics = folder.Prefix() + "pics/";
        builder = folder.Prefix() + "builder";
        folder.Write("show/beside.jpg", "x");
        folder.Write("show/15.jpg", "x");
#ifndef _WIN32 // ":" is no character of a Windows file name.
        folder.Write("show/Party 20:15.jpg", "x");
        folder.Write("show/1:2.jpg", "x");
#endif
        folder.Write("builder/sample/sample.jpg", "x");
        folder.Write("builder/sample/beside.jpg", "x");
        folder.Write("pics/b.JPG", "x");
        folder.Write("pics/a.gif", "x");
        folder.Write("pics/c.bmp", "x");
        folder.Write("pics/d.png", "x");
        folder.Write("pics/e.webp", "x");
        folder.Write("pics/f.TIF", "x");
        folder.Write("pics/g.tiff", "x");
        folder.Write("pics/h.HEIC", "x");
        folder.Write("pics/i.heif", "x");
        folder.Write("pics/j.avif", "x");
        folder.Write("pics/A.jpg", "x");
        folder.Write("pics/k.jpeg", "x");
        std::filesystem::create_directories(folder.Path() / "pics" / "sub.jpg");
        folder.Write("a=b.jpg", "x");
    }

    void Load(const std::string& settings)
    {
        folder.Write("show/Show.002", settings);
        LoadSettings({show + "Show", &registry, builder});
    }

    TempFolder folder;
    platform::MemoryRegistry registry;
    std::string show, pics, builder;
};

} // namespace

TEST_F(MediaListsTest, EntriesResolveInOrder)
{
    Load("");
    const std::string root = folder.Prefix();
    struct Case {
        std::string entry;
        std::string expected; // empty: skipped
    } cases[] = {
        {pics + "b.JPG", pics + "b.JPG"},                             // exists as written
        {"C:\\Old\\beside.jpg", show + "beside.jpg"},                 // beside the program first
        {"C:\\Old\\sample.jpg", builder + "/sample/sample.jpg"},      // then among the samples
        {"D:sample.jpg", builder + "/sample/sample.jpg"},             // a drive colon ends a folder too
        {"C:\\Old\\gone.jpg", ""},
        {"http://example.org/x.jpg", "http://example.org/x.jpg"},     // addresses as they are
        {"C:\\Missing\\", "C:\\Missing\\"},                           // a folder entry, even missing
        {root + "a**b.jpg", root + "a=b.jpg"},                        // "**" stands for "="
        {pics.substr(0, pics.size() - 1), ""},                        // a folder without its separator
        {"beside.jpg", show + "beside.jpg"},                          // relative: from the show's folder
        {"album\\", show + "album\\"},
        // ":" belongs to the name; it is no folder separator and no drive unless after a letter.
        {"C:\\Old\\Dinner 20:15.jpg", ""},                       // not the unrelated 15.jpg
#ifndef _WIN32
        {"C:\\Old\\Party 20:15.jpg", show + "Party 20:15.jpg"},
        {"1:2.jpg", show + "1:2.jpg"},
#endif
    };
    for (const Case& c : cases) {
        std::string path = c.entry;
        const bool usable = ResolvePath(path);
        EXPECT_EQ(usable, !c.expected.empty()) << c.entry;
        if (usable) {
            EXPECT_EQ(path, c.expected) << c.entry;
        }
    }
    std::string empty;
    EXPECT_FALSE(ResolvePath(empty));
}

TEST_F(MediaListsTest, PictureFoldersExpandByTypeThenName)
{
    Load("[Pictures]\n" + pics + "=1\n" + pics + "=1\n" + pics + "c.bmp=1\n" + show + "beside.jpg=0\nC:\\Old\\beside.jpg=1\n");
    const TStringList expected = {pics + "A.jpg",  pics + "b.JPG",  pics + "k.jpeg", pics + "a.gif",
                                  pics + "c.bmp",  pics + "d.png",  pics + "e.webp", pics + "f.TIF",
                                  pics + "g.tiff", pics + "h.HEIC", pics + "i.heif", pics + "j.avif",
                                  pics + "c.bmp",  show + "beside.jpg"};
    EXPECT_EQ(Settings.Pictures, expected);
}

TEST_F(MediaListsTest, FolderPicturesSkipPathsAlreadyListedIgnoringCase)
{
    // a.JPG names the same picture as A.jpg for a Windows file system; c.bmp was listed by name.
    folder.Write("pics/a.JPG", "x");
    Load("[Pictures]\n" + pics + "c.bmp=1\n" + pics + "=1\n" + pics + "=1\n");
    const TStringList expected = {pics + "c.bmp",  pics + "A.jpg",  pics + "b.JPG",  pics + "k.jpeg",
                                  pics + "a.gif",  pics + "d.png",  pics + "e.webp", pics + "f.TIF",
                                  pics + "g.tiff", pics + "h.HEIC", pics + "i.heif", pics + "j.avif"};
    EXPECT_EQ(Settings.Pictures, expected);
}

TEST_F(MediaListsTest, OnlyPictureAndWebFoldersExpand)
{
    folder.Write("links/one.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n");
    folder.Write("links/Two.URL", "[InternetShortcut]\r\nURL=http://example.org/\r\n");
    folder.Write("links/empty.url", "[InternetShortcut]\r\n");
#ifndef _WIN32
    // A FIFO is no shortcut: reading it would wait for a writer for ever. (Windows has none.)
    ASSERT_EQ(::mkfifo((folder.Path() / "links/pipe.url").c_str(), 0600), 0);
#endif
    const std::string links = folder.Prefix() + "links/";
    Load("[Music]\n" + pics + "=1\n[Web]\n" + links + "=1\nhttp://example.com/=1\n[Video]\n" + links + "=1\n");
    EXPECT_EQ(Settings.Music, TStringList{pics});
    EXPECT_EQ(Settings.Web, (TStringList{"http://example.org/", "http://example.org/", "http://example.com/"}));
    EXPECT_EQ(Settings.Video, TStringList{links});
    EXPECT_TRUE(Settings.Pictures.empty());
}

TEST_F(MediaListsTest, OnlyNamesThatFitTheKeyBufferAreSeen)
{
    // 200 entries of 99 bytes: 163 fit whole, the 164th arrives cut and no longer resolves.
    std::string section = "[Pictures]\n";
    for (int i = 0; i < 200; ++i) {
        std::string name = std::to_string(1000 + i);
        name += std::string(95 - name.size(), 'p') + ".jpg";
        folder.Write("show/" + name, "x");
        section += name + "=1\n";
    }
    Load(section);
    EXPECT_EQ(Settings.Pictures.size(), 163u);
}

TEST(ListFilesTest, MasksIgnoreCaseAndNamesSortAsFoldedToUpperCase)
{
    TempFolder folder;
    for (const char* name : {"b.JPG", "_intro.jpg", "a.jpg", "[x].jpg", "C.Jpg", "Zoo.jpg", "d.jpeg", "e.jpg.txt", "noext"})
        folder.Write(name, "x");
    std::filesystem::create_directories(folder.Path() / "dir.jpg");
#ifndef _WIN32 // The C++ library of the Windows build makes no symbolic links.
    std::filesystem::create_directory_symlink("dir.jpg", folder.Path() / "linked.jpg");
#endif
    TStringList names;
    // Folded to upper case, "[" and "_" lie after the letters.
    ListFiles(folder.Path().string(), "*.jpg", names, true);
    EXPECT_EQ(names, (TStringList{"a.jpg", "b.JPG", "C.Jpg", "Zoo.jpg", "[x].jpg", "_intro.jpg"}));
    ListFiles(folder.Prefix(), "*", names, false);
    EXPECT_EQ(names, (TStringList{"a", "b", "C", "d", "e.jpg", "noext", "Zoo", "[x]", "_intro"}));

    const std::tuple<const char*, const char*, bool> masks[] = {
        {"Seaside Dreams.002", "Seasid*.002", true}, {"x.002", "?.002", true}, {"xy.002", "?.002", false},
        {"a.b.c", "*.c", true}, {"abc", "a*b*c", true}, {"abd", "a*c", false}, {"", "*", true}};
    for (const auto& [name, mask, matches] : masks)
        EXPECT_EQ(MatchesMask(name, mask), matches) << name << " ~ " << mask;
}
