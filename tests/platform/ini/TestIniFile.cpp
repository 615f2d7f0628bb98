/*
 * Tests an INI reader and writer: reading values from in-memory text, editing them, serializing
 * the result, and saving it to disk. Reading and editing tests build an IniFile straight from text
 * through Parse and call only read, write and Serialize. Save tests build folders, permission
 * bits, owners and symbolic links in a temporary folder, then Load, edit and Save. They check the
 * bytes, the inode, the mode and owner, and that no stray file remains. On Linux a scoped guard
 * lowers root's capabilities around Save, so permission bits apply as they would for an ordinary
 * user.
 */
#include "platform/ini/IniFile.h"

#include "tests/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <optional>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

using platform::IniFile;

namespace {

// The path is only a name here, since no test built through this helper calls Save.
IniFile Parse(const std::string& text) { return IniFile("unused.ini", text); }

// Each oddity is checked by one case below: CRLF endings, padded names, quoted values, a duplicate
// key that differs only in case, a line without "=", the same section name repeated in another
// case, and a comment line.
constexpr const char* kSample =
    "; written by the building tool\r\n"
    "[Set]\r\n"
    "  RandomImage = 0  \r\n"
    "ScrName=\"  Ocean  \"\r\n"
    "Half=\"open\r\n"
    "randomimage=1\r\n"
    "NoEquals\r\n"
    "Interval=12\r\n"
    "[set]\r\n"
    "Late=1\r\n"
    "[Caption]\r\n"
    "X=5\r\n";

} // namespace

TEST(IniFileRead, FollowsTheProfileStringRules)
{
    const IniFile ini = Parse(kSample);
    // "<default>" is the fallback passed to ReadString, so an expected "<default>" means the key
    // must not be found.
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"SET", "randomimage", "0"},          // names without regard to case; blanks trimmed
        {"Set", "RandomImage", "0"},          // the first of duplicate keys wins
        {"Set", "ScrName", "  Ocean  "},      // matching quotes go, the blanks inside stay
        {"Set", "Half", "\"open"},            // a lone quote stays
        {"Set", "NoEquals", ""},              // a line without "=" is a key with an empty value
        {"Set", "Late", "<default>"},         // a second section of the same name is not read
        {"Caption", "X", "5"},
        {"Missing", "X", "<default>"},
        {"Set", "; written by the building tool", "<default>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected) << c.section << "/" << c.key;
    // Names match without regard to case here too, and a key with an empty value still exists.
    EXPECT_TRUE(ini.ValueExists("set", "NOEQUALS"));
    EXPECT_FALSE(ini.ValueExists("Set", "Late"));
}

TEST(IniFileRead, IntegersAndBooleans)
{
    // -99 is the default, so it marks a rejected value. "$FFFFFFFF" wraps to -1 as a 32-bit value,
    // but "$123456789" has nine hex digits and is refused. Quotes are stripped before parsing, so
    // a blank inside them makes the value fail.
    struct Case {
        const char* value;
        int32_t expected;
    } cases[] = {
        {"12", 12},         {"-5", -5},       {"+7", 7},         {"0x1F", 31},
        {"0X1f", 31},       {"$ff", 255},     {"$FFFFFFFF", -1}, {"\" 42\"", -99},
        {"\"42\"", 42},     {"12abc", -99},   {"", -99},         {"abc", -99},
        {"99999999999", -99}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"$123456789", -99}, {"0x", -99},     {"$", -99},        {"1.5", -99},
    };
    for (const Case& c : cases) {
        // Each value sits alone in its own section, so no case can see another.
        const IniFile ini = Parse(std::string("[S]\nK=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("S", "K", -99), c.expected) << "value: " << c.value;
    }
    const IniFile ini = Parse("[S]\nZero=0\nTwo=2\nJunk=yes\n");
    // ReadBool reads an integer: zero is false and any other number is true.
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "Two", false));
    // A value that is not an integer gives back whatever default is passed, as the two Junk reads
    // show.
    EXPECT_TRUE(ini.ReadBool("S", "Junk", true));
    EXPECT_FALSE(ini.ReadBool("S", "Junk", false));
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
}

TEST(IniFileRead, StringsAreCutAt2047Bytes)
{
    const std::string longValue(5000, 'v');
    const IniFile ini = Parse("[S]\nK=" + longValue + "\n");
    EXPECT_EQ(ini.ReadString("S", "K", ""), longValue.substr(0, 2047));
    // The cut applies to the result wherever it came from, the default included.
    EXPECT_EQ(ini.ReadString("S", "Missing", longValue).size(), 2047u);
}

TEST(IniFileRead, KeyNamesArriveThroughA16384ByteBuffer)
{
    // Names of 99 bytes take 100 with their zero byte; 163 of them fill 16300 bytes, and the
    // 164th is cut to the 82 bytes that leave room for its own zero and the closing one.
    std::string text = "[List]\n";
    // Each name is 1000 + i padded with 'n' to 99 bytes, so all are distinct and exactly 99 long.
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i) {
        std::string name = std::to_string(1000 + i);
        name += std::string(99 - name.size(), 'n');
        names.push_back(name);
        text += name + "=1\n";
    }
    const std::vector<std::string> read = Parse(text).ReadSection("list");
    // 163 whole names plus the one cut short.
    ASSERT_EQ(read.size(), 164u);
    EXPECT_EQ(read[0], names[0]);
    EXPECT_EQ(read[162], names[162]);
    EXPECT_EQ(read[163], names[163].substr(0, 82));

    // Names that fit exactly leave no room for a cut one.
    EXPECT_EQ(Parse("[S]\nabc=1\n").ReadSection("S"), std::vector<std::string>{"abc"});
    // An empty section and empty text both give an empty list, not an error.
    EXPECT_TRUE(Parse("[S]\n").ReadSection("S").empty());
    EXPECT_TRUE(Parse("").ReadSection("S").empty());
}

TEST(IniFileRead, GarbageParsesWithoutHarm)
{
    // A fixed seed makes the megabyte of random bytes the same on every run.
    std::mt19937 generator(7);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage)
        c = static_cast<char>(generator());
    const IniFile ini = Parse(garbage);
    EXPECT_EQ(ini.ReadInteger("Set", "ImageInterval", 3), 3);
    // However the bytes parse, the name list cannot outgrow the 16384-byte buffer it passes
    // through.
    EXPECT_LE(ini.ReadSection("Set").size(), 16384u);
}

TEST(IniFileWrite, ChangesOnlyTheKeysLine)
{
    // The text mixes CRLF and LF, pads one key, holds a blank line and ends without a newline.
    const std::string original = "; keep me\r\n[Set]\r\nA=1\r\n  b = 2 \r\n\r\n[Other]\nC=3";
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        // A replaced line takes the form "key=value" but keeps the stored spelling "b". A new key
        // goes after the section's last key, before its blank line. The unterminated last line
        // gets CRLF before an addition, and a new section goes at the end.
        std::string expected;
    } cases[] = {
        {"SET", "B", "9", "; keep me\r\n[Set]\r\nA=1\r\nb=9\r\n\r\n[Other]\nC=3"},
        {"Set", "New", "x", "; keep me\r\n[Set]\r\nA=1\r\n  b = 2 \r\nNew=x\r\n\r\n[Other]\nC=3"},
        {"Other", "D", "4", "; keep me\r\n[Set]\r\nA=1\r\n  b = 2 \r\n\r\n[Other]\nC=3\r\nD=4\r\n"},
        {"Fresh", "E", "5", "; keep me\r\n[Set]\r\nA=1\r\n  b = 2 \r\n\r\n[Other]\nC=3\r\n[Fresh]\r\nE=5\r\n"},
    };
    for (const Case& c : cases) {
        IniFile ini = Parse(original);
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ini.Serialize(), c.expected) << c.section << "/" << c.key;
        // The edit must also read back through the same object.
        EXPECT_EQ(ini.ReadString(c.section, c.key, ""), c.value);
    }
    IniFile empty = Parse("");
    empty.WriteBool("S", "On", true);
    empty.WriteInteger("S", "N", -12);
    // The section header is written once, and true is written as 1.
    EXPECT_EQ(empty.Serialize(), "[S]\r\nOn=1\r\nN=-12\r\n");
}

TEST(IniFileSave, ReplacesTheFileOrLeavesItAlone)
{
    TempFolder folder;
    const std::string path = folder.Write("show.002", "[Set]\r\nA=1\r\n");
    ::chmod(path.c_str(), 0640);
    IniFile ini = IniFile::Load(path);
    ini.WriteString("Set", "A", "2");
    ini.Save();
    EXPECT_EQ(ReadFileBytes(path), "[Set]\r\nA=2\r\n");
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
#endif

    ::chmod(path.c_str(), 0444);
    // With the file made read-only, Save must throw and leave the earlier content in place.
    ini.WriteString("Set", "A", "3");
    EXPECT_THROW(ini.Save(), std::system_error);
    EXPECT_EQ(ReadFileBytes(path), "[Set]\r\nA=2\r\n");

    // The folder does not exist, so Save has nowhere to write.
    const IniFile nowhere("/nonexistent-folder/show.002", "[Set]\n");
    EXPECT_THROW(nowhere.Save(), std::system_error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "no temporary file is left behind";
}

// Links, permission bits, owners and root's powers are Linux's: the C++ library of the Windows
// build makes no symbolic links, and Windows keeps access rights elsewhere.
#ifndef _WIN32

TEST(IniFileSave, WritesThroughLinksToTheFileTheyNameAndKeepsThem)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        // Links created in order, each as (link, what it holds); the first is the one saved to.
        std::vector<std::pair<std::string, std::string>> links;
    };
    TempFolder folder;
    // An absolute path, used both as a link target and to read the result.
    const std::string shared = folder.Prefix() + "shared/show.002";
    const Case cases[] = {
        {"link to another folder", {{"show/Show.002", shared}}},
        {"relative link", {{"show/Show.002", "../shared/show.002"}}},
        {"chain of links", {{"show/Show.002", "../middle/link.002"}, {"middle/link.002", shared}}},
    };
    for (const Case& c : cases) {
        // Every case starts from an empty folder, so no link from an earlier case remains.
        fs::remove_all(folder.Path());
        fs::create_directories(folder.Path());
        folder.Write("shared/show.002", "[Set]\r\nA=1\r\n");
        ::chmod(shared.c_str(), 0604);
        for (const auto& [link, target] : c.links) {
            fs::create_directories((folder.Path() / link).parent_path());
            fs::create_symlink(target, folder.Path() / link);
        }
        // Saving through the first link makes Save resolve the whole chain.
        const std::string saved = folder.Prefix() + c.links.front().first;
        IniFile ini = IniFile::Load(saved);
        ini.WriteString("Set", "A", "2");
        ini.Save();

        EXPECT_EQ(ReadFileBytes(shared), "[Set]\r\nA=2\r\n") << c.name;
        for (const auto& [link, target] : c.links)
            EXPECT_EQ(fs::read_symlink(folder.Path() / link), target) << c.name << ": " << link << " stays a link";
        struct stat info {};
        ASSERT_EQ(::stat(shared.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0604u) << c.name << ": the target keeps its permissions";
        // One entry in each folder means no temporary file was left beside the target or the link.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "shared"), {}), 1) << c.name;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "show"), {}), 1) << c.name;
    }
}

namespace {

// Root passes every permission check and may give files away. While one of these lives, the
// thread is bound by the permission bits and owns what it makes, like any other user. (Without
// root it changes nothing: such a user is bound already.)
class WithoutRootsPowers {
public:
    WithoutRootsPowers()
    {
        // Reads the thread's current sets into saved_, two words as version 3 uses, so the
        // destructor can put them back.
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            throw std::system_error(errno, std::generic_category(), "capget");
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // All four capabilities are numbered below 32 and so sit in the first word. Only the
        // effective set changes, and the permitted set allows restoring them.
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_CHOWN, CAP_FOWNER})
            reduced[0].effective &= ~(1u << capability);
        if (::syscall(SYS_capset, &header_, reduced) != 0)
            throw std::system_error(errno, std::generic_category(), "capset");
    }
    // A copy would restore the saved sets a second time.
    WithoutRootsPowers(const WithoutRootsPowers&) = delete;
    WithoutRootsPowers& operator=(const WithoutRootsPowers&) = delete;
    // The result of restoring is not checked.
    ~WithoutRootsPowers() { ::syscall(SYS_capset, &header_, saved_); }

private:
    // Version 3 with pid 0 addresses the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
};

} // namespace

// The file is saved whole, through a new file renamed over it, wherever the folder takes one and
// the file's owner and group can be kept; otherwise a writable file is rewritten in place; a
// failure names the file and changes nothing.
TEST(IniFileSave, KeepsOwnerGroupAndModeAndRewritesInPlaceWhereNoNewFileCanBeMade)
{
    namespace fs = std::filesystem;
    // replaced: a new inode; rewrittenInPlace: the same inode; refused: Save threw.
    enum class Outcome { replaced, rewrittenInPlace, refused };
    // Marks a file left to the running user, so no chown is done.
    constexpr uid_t kSelf = static_cast<uid_t>(-1);
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t fileMode; // 0: there is no file yet
        uid_t owner;     // kSelf, or a user that is not this one (group: the same number)
        bool asUser;     // root's powers put aside
        bool throughLink;
        Outcome outcome;
    };
    const Case cases[] = {
        {"writable folder", 0755, 0640, kSelf, true, false, Outcome::replaced},
        {"another user's file, saved by root", 0755, 0664, 4242, false, false, Outcome::replaced},
        {"another user's file, saved by one who may write it", 0755, 0666, 4242, true, false,
         Outcome::rewrittenInPlace},
        {"read-only folder", 0555, 0644, kSelf, true, false, Outcome::rewrittenInPlace},
        {"read-only folder, through a link", 0555, 0604, kSelf, true, true, Outcome::rewrittenInPlace},
        {"read-only folder and file", 0555, 0444, kSelf, true, false, Outcome::refused},
        {"read-only file", 0755, 0444, kSelf, false, false, Outcome::refused},
        {"read-only folder, no file yet", 0555, 0, kSelf, true, false, Outcome::refused},
        {"new file", 0755, 0, kSelf, true, false, Outcome::replaced},
    };
    const std::string original = "[Set]\r\nA=1\r\n";
    const std::string saved = "[Set]\r\nA=22\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != kSelf && ::geteuid() != 0)
            continue; // only root can make another user's file
        TempFolder folder;
        const fs::path shows = folder.Path() / "shows";
        const fs::path file = shows / "Show.002";
        // The file is written before the folder's mode is set, so a read-only folder can still
        // receive it.
        if (c.fileMode != 0) {
            folder.Write("shows/Show.002", original);
            ::chmod(file.c_str(), c.fileMode);
            if (c.owner != kSelf) {
                ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
            }
        }
        // This covers the cases where no file was written and the folder does not exist yet.
        fs::create_directories(shows);
        ::chmod(shows.c_str(), c.folderMode);
        // The link sits in the outer folder, which stays writable, so only the file's folder is
        // restricted.
        const fs::path link = folder.Path() / "Link.002";
        if (c.throughLink)
            fs::create_symlink(file, link);
        struct stat before {};
        // Recorded before Save to compare inode, mode and owner afterwards.
        const bool existed = ::stat(file.c_str(), &before) == 0;

        IniFile ini = IniFile::Load((c.throughLink ? link : file).string());
        ini.WriteString("Set", "A", "22");
        std::string failure;
        try {
            // The guard lives only in the try block, so capabilities come back even when Save
            // throws. They come back before the folder mode is restored and checked.
            std::optional<WithoutRootsPowers> asUser;
            if (c.asUser)
                asUser.emplace();
            ini.Save();
        } catch (const std::system_error& error) {
            failure = error.what();
        }
        ::chmod(shows.c_str(), 0755);

        struct stat after {};
        const bool exists = ::stat(file.c_str(), &after) == 0;
        // A left-over temporary file would raise the count.
        EXPECT_EQ(std::distance(fs::directory_iterator(shows), {}), exists ? 1 : 0) << "nothing else is left";
        if (c.outcome == Outcome::refused) {
            // The message must contain the file's own path, not only that of a link.
            EXPECT_NE(failure.find(file.string()), std::string::npos) << "the failure names the file: " << failure;
            EXPECT_EQ(exists, existed);
            if (existed) {
                EXPECT_EQ(ReadFileBytes(file.string()), original);
            }
            continue;
        }
        EXPECT_EQ(failure, "");
        ASSERT_TRUE(exists);
        EXPECT_EQ(ReadFileBytes(file.string()), saved);
        if (c.throughLink) {
            EXPECT_TRUE(fs::is_symlink(link));
        }
        // A new file has no earlier state to compare against.
        if (!existed)
            continue;
        // An unchanged inode means the file was rewritten in place; a new one means it was renamed
        // over.
        EXPECT_EQ(after.st_ino == before.st_ino, c.outcome == Outcome::rewrittenInPlace)
            << "replaced by a new file only where the folder took one";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
}

TEST(IniFileSave, ALinkLoopIsAFailure)
{
    TempFolder folder;
    const std::filesystem::path loop = folder.Path() / "Show.002";
    // The link names itself, so resolving it never reaches a file.
    std::filesystem::create_symlink("Show.002", loop);
    const IniFile ini(loop.string(), "[Set]\r\nA=1\r\n");
    EXPECT_THROW(ini.Save(), std::system_error);
    // The failed Save must not replace the link with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

#endif

TEST(IniFileLoad, MissingFileReadsAsEmpty)
{
    // Loading a missing file gives an empty IniFile rather than throwing.
    const IniFile ini = IniFile::Load("/nonexistent-folder/show.002");
    EXPECT_FALSE(ini.SectionExists("Set"));
    EXPECT_EQ(ini.ReadInteger("Set", "X", 10), 10);
}
