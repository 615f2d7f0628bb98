/*
 * Tests for loading and writing a show's settings. Each test points LoadSettings at a program path
 * in a temporary folder, with an in-memory registry, and then checks the global record Settings
 * and its companions SaverName, SettingsFileName, BuilderFolder and SettingsFile. Every load
 * replaces all of these globals, so a test that loads twice reads only the second result. Whole
 * records are compared as the text DumpSettings gives, one key=value line per field. Writing is
 * checked byte for byte through ReadFileBytes: what WriteSettings keeps, the order it writes keys
 * in, and how it treats links and read-only files.
 */
#include "settings/Settings.h"

#include "platform/MemoryRegistry.h"
#include "settings/SettingsDump.h"
#include "tests/TempFolder.h"

#include <gtest/gtest.h>
#include <functional>
#include <random>
#include <sstream>
#include <sys/stat.h>

namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Loads the show "Show" of the test folder, with `settings` as its settings file.
    void LoadShow(const std::string& settings, const std::string& program = "Show")
    {
        // An empty string writes nothing, so the load reads whatever the test already put at
        // Show.002, or finds no file and gives the defaults.
        if (!settings.empty())
            folder.Write("Show.002", settings);
        // With no builder folder given, BuilderFolder comes from the registry lookup that
        // BuilderFolderLookup exercises.
        LoadSettings({folder.Prefix() + program, &registry, std::nullopt});
    }

    // The whole record as one string, so a single EXPECT_EQ covers every field and prints every
    // line on a mismatch.
    std::string Dump() const
    {
        std::ostringstream out;
        DumpSettings(Settings, out);
        return out.str();
    }

    TempFolder folder;
    platform::MemoryRegistry registry;
};

// The dump of a record loaded from no file. TempImageFile is the only value that depends on where
// the program lies.
std::string ExpectedDefaults(const std::string& exeFolder)
{
    std::string transitions;
    for (int style = 1; style <= 127; ++style) {
        // Styles 1 to 127 except 119 to 122, the rotations. For example 118 and 123 are listed and
        // 120 is not.
        if (style < 119 || style > 122)
            transitions += (transitions.empty() ? "" : ",") + std::to_string(style);
    }
    return "Pictures.Count=0\nStretchImage=0\nRandomImage=1\nAllowReverseTransition=0\nClearOldImage=0\n"
           "ImageInterval=3\nBackgroundColor=0\nPicturePath=\nMusic.Count=0\nPlayMusic=1\nRandomMusic=0\n"
           "LoopMusic=1\nMusicPath=\nEffectSpeed=3\nTransitions=" + transitions + "\n"
           "ForceHide=0\nPosition=0\nX=10\nY=10\nFontName=MS Sans Serif\nFontSize=9\nFontColor=16777215\n"
           "FontBold=0\nFontItalic=0\nFontUnderline=0\nFontStrikeout=0\nMouseMove=0\nMousePress=1\n"
           "KeyboardPress=1\nShowCursor=0\nOnlyEscKeyExit=0\nFlash.Count=0\nFlashRandom=0\nFlashSize=0\n"
           "FlashQuality=1\nFlashColor=0\nFlashMute=0\nFlashStopTime=10\nFlashDownloadTime=20\n"
           "FlashPreview=1\nVideo.Count=0\nVideoRandom=0\nVideoSize=0\nVideoMute=0\nVideoDownloadTime=20\n"
           "VideoShowStatus=1\nVideoPreview=0\nWeb.Count=0\nWebRandom=1\nWebImage=1\nWebSound=1\n"
           "WebVideo=1\nWebScript=1\nWebActiveX=1\nWebOffline=0\nWebHideScrollBar=1\nWebFlatBorder=1\n"
           "WebStopPopup=1\nWebInterval=10\nWebShowStatus=1\nScrName=Screensaver Setting\n"
           "RandomPosition=0\nBuildName=\nBuildAuthor=\nBuildWebsite=\nBuildEmail=\nnagText=\nIconFile=\n"
           "ImageEncrypt=0\nHideKelvaneText=0\nBuild_NotCreateIcons=0\nBuild_DisableSetupPrompt=0\n"
           "Build_AddPassword=0\nBuild_AddNagWindow=0\nNoUserSetting=0\nTempImageFile=" + exeFolder +
           "tempimagefile\nBack_Mode_UseColor=1\nBack_Image_UseTiled=1\nBack_Image_Filename=\n"
           "Back_Image_Path=C:\\Program Files\\kelvane\\Screensaver\\background\\\nAuthor=\nWebsite=\n"
           "ScrEmail=\nMediaPlayerMp3=0\nAutoRotate=1\n";
}

} // namespace

TEST_F(SettingsTest, NoSettingsFileGivesTheDefaults)
{
    LoadShow("");
    EXPECT_EQ(Dump(), ExpectedDefaults(folder.Prefix()));
    EXPECT_FALSE(UseMediaPlayerForMp3);
}

TEST_F(SettingsTest, GarbageGivesTheDefaults)
{
    // A fixed seed makes the megabyte of garbage the same on every run. Bytes run from 1 to 255,
    // so none is NUL.
    std::mt19937 generator(11);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage)
        c = static_cast<char>(generator() % 255 + 1);
    LoadShow(garbage);
    EXPECT_EQ(Dump(), ExpectedDefaults(folder.Prefix()));
}

TEST_F(SettingsTest, ReadsEveryKindOfValue)
{
    // The file key StetchImage feeds Settings.StretchImage. "$10" reads as hex 16, "0x0000FF" as
    // 255, and the quotes around "Sea" are dropped. Any nonzero MediaPlayerMp3 counts as on and
    // also sets the global UseMediaPlayerForMp3.
    LoadShow("[Set]\r\nStetchImage=1\r\nImageInterval=$10\r\nBackgroundColor=0x0000FF\r\nScrName=\"Sea\"\r\n"
             "MediaPlayerMp3=5\r\nAutoRotate=0\r\nBack_Image_Path=D:\\bg\\\r\n[Caption]\r\nFontName=Arial\r\nX=-4\r\n");
    EXPECT_TRUE(Settings.StretchImage);
    EXPECT_EQ(Settings.ImageInterval, 16);
    EXPECT_EQ(Settings.BackgroundColor, 255);
    EXPECT_EQ(Settings.ScrName, "Sea");
    EXPECT_EQ(Settings.FontName, "Arial");
    EXPECT_EQ(Settings.X, -4);
    EXPECT_EQ(Settings.Back_Image_Path, "D:\\bg\\");
    EXPECT_TRUE(Settings.MediaPlayerMp3);
    EXPECT_TRUE(UseMediaPlayerForMp3);
    EXPECT_FALSE(Settings.AutoRotate);
}

TEST_F(SettingsTest, TransitionKeysOnlySwitchStylesOff)
{
    // A key names style key div 3: 30, 31 and 32 all name style 10, and "$1E" is 30. Any value
    // other than 1 switches a style off, "zero" included. Keys whose quotient falls outside 0..127
    // are ignored.
    struct Case {
        const char* section;
        std::vector<int> off; // styles switched off besides the rotations
    } cases[] = {
        {"30=0", {10}},
        {"31=0\n32=0", {10}},
        {"30=1", {}},
        {"abc=0", {}},
        {"-3=0", {}},
        {"-2=0", {0}},        // -2 div 3 is 0: style 0, never in the set anyway
        {"381=0\n384=0", {127}}, // 384 div 3 = 128 lies outside 0..127
        {"$1E=0", {10}},
        {"357=1\n360=1", {}},  // the rotations cannot be switched on
        {"0=0\n3=zero", {0, 1}},
    };
    for (const Case& c : cases) {
        // Each case reloads, so switches from an earlier case do not carry over.
        LoadShow(std::string("[Transitions]\n") + c.section + "\n");
        TStyleSet expected = DefaultTransitions();
        for (const int style : c.off)
            expected.reset(static_cast<size_t>(style));
        EXPECT_EQ(Settings.Transitions, expected) << c.section;
    }
}

TEST_F(SettingsTest, PositionOutsideOneToFiveMeansNoCaption)
{
    // Anything outside 1..5 gives 0. 257 does not wrap round to 1 as a byte would, and a value
    // that is no number gives 0.
    const std::pair<const char*, int> cases[] = {{"0", 0}, {"1", 1}, {"5", 5}, {"6", 0}, {"9", 0},
                                                 {"-1", 0}, {"257", 0}, {"x", 0}};
    for (const auto& [value, expected] : cases) {
        LoadShow(std::string("[Caption]\nPosition=") + value + "\n");
        EXPECT_EQ(Settings.Position, expected) << value;
    }
}

TEST_F(SettingsTest, ShortProgramNameFindsTheLongSettingsFile)
{
    // Two files begin with "Seasid". The one a Windows file system lists first must win, so
    // "Seasid_old.002" guards against taking the last match.
    folder.Write("Seaside Dreams.002", "[Set]\nScrName=Seaside\n");
    folder.Write("Other.002", "[Set]\nScrName=Other\n");
    // Listed after "Seaside Dreams.002" by a Windows file system: "_" sorts after the letters.
    folder.Write("Seasid_old.002", "[Set]\nScrName=Old\n");
    // The registry key named after the found saver supplies the builder folder. A separator is
    // added to it, and the default background path is built beneath it.
    registry.SetValue("\\Software\\Morvance\\Seaside Dreams", "", "/opt/builder");
    LoadSettings({folder.Prefix() + "SEASID~1.SCR", &registry, std::nullopt});
    EXPECT_EQ(SaverName, "Seaside Dreams");
    EXPECT_EQ(SettingsFileName, folder.Prefix() + "Seaside Dreams.002");
    EXPECT_EQ(Settings.ScrName, "Seaside");
    EXPECT_EQ(BuilderFolder, "/opt/builder/");
    EXPECT_EQ(Settings.Back_Image_Path, "/opt/builder/background/");

    // With no matching settings file, the saver keeps the program's own base name.
    LoadSettings({folder.Prefix() + "NOSUCH~1.SCR", &registry, std::nullopt});
    EXPECT_EQ(SaverName, "NOSUCH~1");
}

TEST_F(SettingsTest, ProgramBaseNameIsItsFileNameCutBeforeTheExtension)
{
    // The name is cut at its first dot, so "a.scr.scr" gives "a". A colon in a file name is no
    // separator.
    const std::pair<const char*, const char*> cases[] = {
        {"/shows/Ocean.scr", "Ocean"},
        {"/shows/Ocean", "Ocean"},
        {"C:\\Shows\\Ocean.scr", "Ocean"},
        {"/x/a.scr.scr", "a"},
        {"/home/u/Party 20:15", "Party 20:15"},
    };
    for (const auto& [program, baseName] : cases)
        EXPECT_EQ(BaseNameOfProgram(program), baseName) << program;
}

// A show named by its settings file runs as if the program had been started beside it.
TEST_F(SettingsTest, SettingsFileNamesTheProgramBesideIt)
{
    // Only a nonempty name ending exactly in ".002" maps to a program. A bare name gets "./", so
    // the program's folder is never empty.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/shows/Ocean.002", "/shows/Ocean"},
        {"shows/OCEAN.002", "shows/OCEAN"},
        {"Ocean.002", "./Ocean"},
        {"/shows/Ocean.scr", std::nullopt},
        {".002", std::nullopt},
        {"/shows/Ocean.0020", std::nullopt},
#ifdef _WIN32
        // Windows writes its folders with either separator, and after a drive.
        {"C:\\Shows\\Ocean.002", "C:\\Shows\\Ocean"},
        {"shows\\Ocean.002", "shows\\Ocean"},
        {"C:Ocean.002", "C:Ocean"},
#endif
    };
    for (const auto& [settingsFile, program] : cases)
        EXPECT_EQ(ProgramPathForSettingsFile(settingsFile), program) << settingsFile;
}

TEST_F(SettingsTest, BuilderFolderLookup)
{
    struct Case {
        std::vector<std::pair<const char*, const char*>> keys; // key path, default value (or null: key without it)
        const char* expected;
    } cases[] = {
        {{{"\\Software\\Morvance\\Show", "/opt/own"}, {"\\Software\\Morvance\\VeskoPro", "/opt/pro"}}, "/opt/own/"},
        {{{"\\Software\\Morvance\\VeskoPro", "/opt/pro"}}, "/opt/pro/"},
        {{{"\\Software\\Morvance\\Show", ""}}, "C:\\Program Files\\kelvane\\Screensaver\\"},
        {{{"\\Software\\Morvance\\Show", nullptr}, {"\\Software\\Morvance\\VeskoPro", "/opt/pro"}},
         "C:\\Program Files\\kelvane\\Screensaver\\"},
        {{}, "C:\\Program Files\\kelvane\\Screensaver\\"},
    };
    for (const Case& c : cases) {
        // The registry is reset before each case, so no key from an earlier case can answer.
        registry = {};
        // A null value creates the key with no default value. The case table shows that such a
        // key, like an empty value, stops the search before the second key and gives the built-in
        // path.
        for (const auto& [key, value] : c.keys) {
            if (value != nullptr)
                registry.SetValue(key, "", value);
            else
                registry.CreateKey(key);
        }
        LoadShow("");
        EXPECT_EQ(BuilderFolder, c.expected);
    }
}

TEST_F(SettingsTest, WriteSettingsKeepsWhatItDoesNotOwn)
{
    // Sections the writer does not own, the lower-case "captions" included, must survive verbatim.
    const std::string untouched = "[Transitions]\r\n30=0\r\n[Pictures]\r\nC:\\a.jpg=1\r\n[captions]\r\na.jpg=Sunset\r\n";
    LoadShow("[Set]\r\nAuthor=Ann\r\nWebsite=http://example.org\r\nScrEmail=ann@example.org\r\nRandomImage=1\r\n"
             "Custom=kept\r\n" + untouched);
    Settings.RandomImage = false;
    Settings.ImageInterval = 42;
    Settings.FontName = "Serif";
    Settings.Position = 5;
    // Author is changed only in memory. The expectations show that WriteSettings leaves Author,
    // Website and ScrEmail as the file had them.
    Settings.Author = "Someone else";
    WriteSettings();

    const std::string written = ReadFileBytes(SettingsFileName);
    EXPECT_NE(written.find("Author=Ann\r\nWebsite=http://example.org\r\nScrEmail=ann@example.org\r\nRandomImage=0\r\n"
                           "Custom=kept\r\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find(untouched), std::string::npos) << written;

    // What was written reads back as the same record.
    const TSaverSetting saved = Settings;
    // The empty string writes nothing, so this rereads what WriteSettings just wrote.
    LoadShow("");
    EXPECT_EQ(Settings.ImageInterval, 42);
    EXPECT_EQ(Settings.FontName, "Serif");
    EXPECT_EQ(Settings.Position, 5);
    EXPECT_EQ(Settings.Author, "Ann");
    EXPECT_EQ(Settings.Transitions, saved.Transitions);
}

// The order in which the settings file gets its keys is the building tool's: a new file must come
// out key for key as it would.
TEST_F(SettingsTest, WriteSettingsOnAnEmptyFileWritesEveryKeyInItsOrder)
{
    LoadShow("");
    // Nothing was loaded from a file, so every key is newly added, in the order the writer adds
    // them.
    WriteSettings();

    const std::string firstSetKeys =
        "StetchImage=0\r\nRandomImage=1\r\nAllowReverseTransition=0\r\nClearOldImage=0\r\nPlayMusic=1\r\n"
        "RandomMusic=0\r\nLoopMusic=1\r\nImageInterval=3\r\nBackgroundColor=0\r\nEffectSpeed=3\r\n"
        "PicturePath=\r\nMusicPath=\r\n";
    const std::string laterSetKeys =
        "MouseMove=0\r\nMousePress=1\r\nKeyboardPress=1\r\nShowCursor=0\r\nOnlyEscKeyExit=0\r\n"
        "FlashRandom=0\r\nFlashMute=0\r\nFlashSize=0\r\nFlashQuality=1\r\nFlashColor=0\r\nFlashStopTime=10\r\n"
        "FlashDownloadTime=20\r\nVideoRandom=0\r\nVideoMute=0\r\nVideoSize=0\r\nVideoDownloadTime=20\r\n"
        "VideoShowStatus=1\r\nVideoPreview=0\r\nFlashPreview=1\r\nWebRandom=1\r\nWebImage=1\r\nWebSound=1\r\n"
        "WebVideo=1\r\nWebScript=1\r\nWebActiveX=1\r\nWebOffline=0\r\nWebHideScrollBar=1\r\nWebFlatBorder=1\r\n"
        "WebStopPopup=1\r\nWebInterval=10\r\nWebShowStatus=1\r\nRandomPosition=0\r\n"
        "ScrName=Screensaver Setting\r\nBuildName=\r\nBuildAuthor=\r\nBuildWebsite=\r\nBuildEmail=\r\n"
        "nagText=\r\nIconFile=\r\nImageEncrypt=0\r\nHideKelvaneText=0\r\nBuild_NotCreateIcons=0\r\n"
        "Build_DisableSetupPrompt=0\r\nBuild_AddPassword=0\r\nBuild_AddNagWindow=0\r\nNoUserSetting=0\r\n"
        "Back_Mode_UseColor=1\r\nBack_Image_UseTiled=1\r\nBack_Image_Filename=\r\n"
        "Back_Image_Path=C:\\Program Files\\kelvane\\Screensaver\\background\\\r\nMediaPlayerMp3=0\r\n"
        "AutoRotate=1\r\n";
    const std::string captionKeys =
        "ForceHide=0\r\nPosition=0\r\nX=10\r\nY=10\r\nFontName=MS Sans Serif\r\nFontSize=9\r\n"
        "FontColor=16777215\r\nFontBold=0\r\nFontItalic=0\r\nFontUnderline=0\r\nFontStrikeout=0\r\n";
    // Keys written to "Set" after the "Caption" section was started join "Set" where it ends.
    EXPECT_EQ(ReadFileBytes(SettingsFileName),
              "[Set]\r\n" + firstSetKeys + laterSetKeys + "[Caption]\r\n" + captionKeys);
}

// The C++ library of the Windows build makes no symbolic links.
#ifndef _WIN32
TEST_F(SettingsTest, WriteSettingsThroughALinkChangesTheLinkedFile)
{
    const std::string shared = folder.Write("shared/Show.002", "[Set]\r\nRandomImage=1\r\n");
    std::filesystem::create_directories(folder.Path() / "show");
    // The link target is relative to the link's own folder, so the link resolves to
    // shared/Show.002.
    std::filesystem::create_symlink("../shared/Show.002", folder.Path() / "show" / "Show.002");
    LoadSettings({folder.Prefix() + "show/Show", &registry, std::nullopt});
    Settings.RandomImage = false;
    WriteSettings();
    // The write must change the target, not replace the link with a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "show" / "Show.002"));
    EXPECT_NE(ReadFileBytes(shared).find("RandomImage=0\r\n"), std::string::npos) << ReadFileBytes(shared);
    // The in-memory copy of the file follows the write as well.
    EXPECT_EQ(SettingsFile.ReadString("Set", "RandomImage", ""), "0");
}
#endif

TEST_F(SettingsTest, WriteSettingsFailsOnAReadOnlyFileWithoutDamage)
{
    const std::string original = "[Set]\r\nRandomImage=1\r\n";
    LoadShow(original);
    ::chmod(SettingsFileName.c_str(), 0444);
    Settings.RandomImage = false;
    // A failed write must leave both the bytes on disk and the in-memory SettingsFile unchanged.
    EXPECT_THROW(WriteSettings(), std::system_error);
    EXPECT_EQ(ReadFileBytes(SettingsFileName), original);
    EXPECT_EQ(SettingsFile.ReadString("Set", "RandomImage", ""), "1");
}

// Only a regular file is read as the settings file, and only up to a size no show reaches: a
// FIFO would block start-up for good, a link to a device that never ends would fill memory.
// Each is refused at once with the file's name and what it is.
TEST_F(SettingsTest, OnlyARegularFileWithinTheBoundIsRead)
{
    const std::filesystem::path file = folder.Path() / "Show.002";
    // resize_file leaves a file with holes, so a file the size of the bound costs no real disk
    // space and no time to write.
    const auto sparseFile = [&](int64_t size) {
        folder.Write("Show.002", "");
        std::filesystem::resize_file(file, static_cast<uintmax_t>(size));
    };
    const struct {
        const char* name;
        std::function<void()> make;
        const char* says; // nullptr: read as a file of defaults
    } cases[] = {
#ifndef _WIN32 // Windows has neither FIFOs nor devices in its file system.
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is a FIFO, not a regular file"},
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", file); }, "is a device"},
#endif
        {"folder", [&] { std::filesystem::create_directory(file); }, "is a folder"},
        {"sparse file over the bound", [&] { sparseFile(platform::IniFile::kMaxFileBytes + 1); }, "is larger than 64 MB"},
        {"sparse file at the bound", [&] { sparseFile(platform::IniFile::kMaxFileBytes); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path, so whatever the previous case made there (folder, FIFO or
        // link) is removed first.
        std::filesystem::remove_all(file);
        c.make();
        if (c.says == nullptr) {
            // A file exactly at the bound is still read, and with nothing usable in it the result
            // is the defaults.
            LoadShow("");
            EXPECT_EQ(Dump(), ExpectedDefaults(folder.Prefix()));
            continue;
        }
        try {
            LoadShow("");
            ADD_FAILURE() << "read";
        } catch (const platform::TFileReadError& error) {
            // rfind at position 0 returning 0 means the message begins with the file's path.
            EXPECT_EQ(std::string(error.what()).rfind(file.string(), 0), 0u) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}
