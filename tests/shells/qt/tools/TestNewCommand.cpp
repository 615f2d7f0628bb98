/*
 * Runs the tool's new command against a temporary folder of pictures and music and checks the show
 * it builds in a shows folder. XDG_CONFIG_HOME is pointed inside that folder. New passes the
 * saver's program path and the shows folder, and captures stdout and stderr. DumpedEntries reads a
 * settings file back through the settings command. Contents takes a snapshot of every file below
 * the folder, so a refusal can be shown to have written nothing. The tests cover the listed
 * entries, the file's exact bytes, the printed run lines, --force, every refusal message, the
 * usage error and where installed shows go.
 */
#include "tools/NewCommand.h"

#include "settings/Settings.h"
#include "shells/qt/tools/QtToolServices.h"
#include "tests/SoundFiles.h"
#include "tests/TempFolder.h"
#include "tests/TestData.h"
#include "tools/SettingsCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A folder of pictures of every kind a phone or camera leaves, with the names users give them,
// a folder of music, and the shows folder the command writes into.
class NewCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry store the saver and the tool read lives in the user's configuration folder.
        ::setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
        // The folder's own name holds a blank, = and [, so every path listed from it must come
        // through these characters.
        pictures = folder.Path() / "my=pictures [2026]";
        fs::create_directories(pictures);
        // A photo whose camera recorded it turned, a PNG, a HEIC, and names with blanks, letters
        // beyond ASCII, "=" and "[".
        Copy("pictures/orientation-6.jpg", pictures / "turned photo.jpg");
        Copy("pictures/rgba.png", pictures / "Ñandú.png");
        Copy("pictures/turned.heic", pictures / "a=b [1].heic");
        // notes.txt is not a picture and must be left out of the show.
        folder.Write("my=pictures [2026]/notes.txt", "not a picture");
        music = folder.Path() / "music";
        fs::create_directories(music);
        // The MP3 is encoded from a WAV file, which is left beside it.
        for (const std::string name : {"tone.mp3", "Señal=1.wav"})
            fs::copy_file(MakeToneFile(folder.Path(), name, 0.2), music / name);
        // mp3 and wav name the copies inside music, which are the paths the show must list.
        mp3 = (music / "tone.mp3").string();
        wav = (music / "Señal=1.wav").string();
        // cover.txt is not music and must be skipped.
        folder.Write("music/cover.txt", "not music");
        // shows is only named here and not created, so the command must create it.
        shows = folder.Path() / "shows";
    }

    void Copy(const std::string& testFile, const fs::path& to) { fs::copy_file(TestDataFile(testFile), to); }

    int New(std::vector<std::string> args)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The show's link points to IMAGESAVER_PROGRAM, and the show is written into shows.
        const int status = RunNewCommandIn(args, {IMAGESAVER_PROGRAM, shows}, services);
        printed = testing::internal::GetCapturedStdout();
        complaints = testing::internal::GetCapturedStderr();
        return status;
    }

    // The lines of the tool's settings dump that list pictures and tracks, without the counts.
    std::set<std::string> DumpedEntries(const fs::path& settingsFile)
    {
        testing::internal::CaptureStdout();
        const std::vector<std::string> args = {settingsFile.string()};
        EXPECT_EQ(RunSettingsCommand(args), 0);
        std::istringstream dump(testing::internal::GetCapturedStdout());
        std::set<std::string> entries;
        for (std::string line; std::getline(dump, line);) {
            // Only the first = is cut at, which ends the key, so a path that itself holds = such
            // as my=pictures stays whole.
            if ((line.starts_with("Pictures[") || line.starts_with("Music[")))
                entries.insert(line.substr(line.find('=') + 1));
        }
        return entries;
    }

    // Every file and folder below `root`, to show that a refusal wrote nothing.
    static std::set<std::string> Contents(const fs::path& root)
    {
        std::set<std::string> names;
        std::error_code error;
        // The error_code form of the iterator yields nothing instead of throwing when root cannot
        // be opened.
        for (const auto& entry : fs::recursive_directory_iterator(root, error))
            names.insert(entry.path().string() + " " + ReadFileBytes(entry.path().string()));
        return names;
    }

    TQtToolServices services;
    TempFolder folder;
    fs::path pictures, music, shows;
    std::string mp3, wav;
    std::string printed, complaints;
};

TEST_F(NewCommandTest, MakesAShowThatListsExactlyThePicturesAndTracksGiven)
{
    // A single file whose name holds =, given with its own --pictures beside the folder.
    const std::string single = folder.Write("x=1.jpg", ReadFileBytes(TestDataFile("pictures/grey64.jpg").string()));
    ASSERT_EQ(New({"Holiday", "--pictures", pictures.string(), "--pictures", single, "--music", music.string(),
                   "--title", "Our holiday"}),
              0)
        << complaints;
    EXPECT_EQ(complaints, "");
    const fs::path show = shows / "Holiday";
    // The show's folder holds a link named like the show that points to the saver's program, next
    // to the settings file Holiday.002.
    EXPECT_EQ(fs::read_symlink(show / "Holiday"), fs::path(IMAGESAVER_PROGRAM));
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(show))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"Holiday", "Holiday.002"}));

    const std::set<std::string> expected = {(pictures / "turned photo.jpg").string(),
                                            (pictures / "Ñandú.png").string(),
                                            (pictures / "a=b [1].heic").string(),
                                            single,
                                            mp3,
                                            wav};
    // Four pictures and two tracks are listed; notes.txt and cover.txt are not.
    EXPECT_EQ(DumpedEntries(show / "Holiday.002"), expected);
    EXPECT_EQ(Settings.ScrName, "Our holiday");
    EXPECT_TRUE(Settings.PlayMusic);
    EXPECT_NE(printed.find("Made the show Holiday in " + show.string() + ": 4 pictures, 2 tracks."), std::string::npos)
        << printed;
}

// The dialog saves a show through the saver's writer: the file a new show starts with is
// exactly what that writer makes of it, so saving it unchanged changes no byte.
TEST_F(NewCommandTest, TheFileIsTheOneTheSaversWriterWrites)
{
    ASSERT_EQ(New({"Plain", "--pictures", pictures.string()}), 0) << complaints;
    const std::string settingsFile = (shows / "Plain" / "Plain.002").string();
    const std::string written = ReadFileBytes(settingsFile);
    // Loading through the show's link and writing back with WriteSettings must reproduce the file
    // byte for byte.
    LoadSettings({(shows / "Plain" / "Plain").string(), nullptr, std::nullopt});
    EXPECT_EQ(Settings.ScrName, "Plain");
    EXPECT_FALSE(Settings.PlayMusic);
    WriteSettings();
    EXPECT_EQ(ReadFileBytes(settingsFile), written);
    // "=" in a list's entry is written "**".
    const std::string entry = (folder.Path() / "my**pictures [2026]/").string();
    // The folder is listed first with a trailing /, each line ending in CR LF, and the [Set]
    // section follows.
    EXPECT_TRUE(written.starts_with("[Pictures]\r\n" + entry + "=1\r\n[Set]\r\n")) << written;
}

TEST_F(NewCommandTest, PrintsHowToWatchItAndTheLineForXScreenSaver)
{
    // A shows folder with a blank in its name, so the printed paths must appear quoted.
    shows = folder.Path() / "my shows";
    ASSERT_EQ(New({"Beach", "--pictures", pictures.string()}), 0) << complaints;
    // The settings path is wrapped in single quotes in every printed line.
    const std::string settingsFile = "'" + (shows / "Beach" / "Beach.002").string() + "'";
    const std::string run = std::string(IMAGESAVER_PROGRAM) + " --show " + settingsFile;
    // The XScreenSaver line ends with a literal backslash n, then a backslash before the real
    // newline.
    const std::string daemonLine =
        "  \"Beach\" " + std::string(IMAGESAVER_PROGRAM) + " --root --show " + settingsFile + "  \\n\\\n";
    for (const std::string& line : {"  " + run + " /s\n", "  " + run + " /c\n", daemonLine})
        EXPECT_NE(printed.find(line), std::string::npos) << line << " not in\n" << printed;
}

TEST_F(NewCommandTest, ForceReplacesAShowAndOnlyAShow)
{
    ASSERT_EQ(New({"Again", "--pictures", pictures.string(), "--title", "First"}), 0) << complaints;
    // --force replaces the first show, so the title read back is Second.
    ASSERT_EQ(New({"Again", "--pictures", pictures.string(), "--title", "Second", "--force"}), 0) << complaints;
    LoadSettings({(shows / "Again" / "Again").string(), nullptr, std::nullopt});
    EXPECT_EQ(Settings.ScrName, "Second");
    // Neither the new show's building folder nor the old show is left beside it.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(shows))
        left.insert(entry.path().filename().string());
    // After the replacement, only the show's own folder is left in shows.
    EXPECT_EQ(left, std::set<std::string>{"Again"});

    // A show's folder that the user filled with more is not thrown away.
    folder.Write("shows/Again/keep.jpg", "mine");
    // Once the folder holds a file the command did not make, even --force refuses with 1 and keeps
    // that file.
    EXPECT_EQ(New({"Again", "--pictures", pictures.string(), "--force"}), 1);
    EXPECT_EQ(ReadFileBytes((shows / "Again" / "keep.jpg").string()), "mine");
}

TEST_F(NewCommandTest, RefusesWithOneLineAndWritesNothing)
{
    const std::string picture = pictures.string();
    const std::string broken = folder.Write("broken/photo.jpg", "no JPEG");
    const std::string textTrack = folder.Write("text.mp3", "no MP3");
    // Holds a real JPEG, so only the backslash in its name causes the refusal.
    const std::string backslashed = folder.Write("back\\slash.jpg", ReadFileBytes(TestDataFile("pictures/grey64.jpg").string()));
    // An existing show named Taken, made beforehand so that the first case finds it.
    folder.Write("shows/Taken/Taken.002", "[Set]\r\n");
    // Its folder would fit a file system's names, but not the folder the show is built in.
    const std::string longName(250, 'n');
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"Taken", "--pictures", picture}, "a show named Taken exists already in " + (shows / "Taken").string() +
                                               " (--force replaces it)"},
        {{"..", "--pictures", picture}, "\"..\" cannot name a show: it names no file"},
        {{"a/b", "--pictures", picture}, "\"a/b\" cannot name a show: a name holds no folder separator"},
        {{longName, "--pictures", picture}, "\"" + longName + "\" cannot name a show: it is too long for a file name"},
        {{"My.Show", "--pictures", picture},
         "\"My.Show\" cannot name a show: the saver would read the text after \".\" as an extension"},
        {{"Holiday~1", "--pictures", picture},
         "\"Holiday~1\" cannot name a show: the saver would take a name with \"~\" for a short Windows name"},
        {{"Say \"hi\"", "--pictures", picture},
         "\"Say \"hi\"\" cannot name a show: XScreenSaver's list of savers cannot hold it"},
        {{"Empty"}, "a show needs pictures: name a folder or a file with --pictures"},
        {{"Gone", "--pictures", picture + "/gone"}, "there is no picture folder or file " + picture + "/gone"},
        {{"Broken", "--pictures", folder.Prefix() + "broken"},
         "the folder " + folder.Prefix() + "broken holds no picture the saver reads"},
        {{"Text", "--pictures", pictures.string() + "/notes.txt"},
         pictures.string() + "/notes.txt is not a picture the saver reads"},
        {{"Slash", "--pictures", backslashed},
         backslashed + " cannot be listed: the saver reads \"\\\" as a folder separator"},
        {{"Song", "--pictures", picture, "--music", textTrack}, textTrack + " is not music the saver would play"},
        {{"Quiet", "--pictures", picture, "--music", folder.Prefix() + "broken"},
         "the folder " + folder.Prefix() + "broken holds no music the saver would play"},
        {{"Lines", "--pictures", picture, "--title", "one\ntwo"}, "a title is one line"},
    };
    // The snapshot is taken after all setup files exist, so each case must leave the whole tree
    // exactly as it was.
    const std::set<std::string> before = Contents(folder.Path());
    for (const Case& c : cases) {
        EXPECT_EQ(New(c.args), 1) << c.message;
        // Each refusal is one stderr line with the tool's prefix, and nothing at all on stdout.
        EXPECT_EQ(complaints, "imagesaver-tool new: " + c.message + "\n");
        EXPECT_EQ(printed, "");
        EXPECT_EQ(Contents(folder.Path()), before) << c.message;
    }

    testing::internal::CaptureStderr();
    // A program path that does not exist makes the command refuse, again without writing anything.
    EXPECT_EQ(RunNewCommandIn(std::vector<std::string>{"Lost", "--pictures", picture},
                              {(folder.Path() / "no-program").string(), shows}, services),
              1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "imagesaver-tool new: the saver is not installed beside imagesaver-tool: no program " +
                  (folder.Path() / "no-program").string() + "\n");
    EXPECT_EQ(Contents(folder.Path()), before);
}

TEST_F(NewCommandTest, BadArgumentsShowTheUsage)
{
    // No name, two names, --pictures without a value, and an unknown option are each usage errors
    // that give 2.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"A", "B"}, {"A", "--pictures"}, {"A", "--colour", "red"}}) {
        EXPECT_EQ(New(args), 2);
        EXPECT_TRUE(complaints.starts_with("usage: imagesaver-tool new NAME")) << complaints;
    }
}

TEST(NewShowPlacesTest, ShowsGoToTheUsersDataFolder)
{
    ::setenv("XDG_DATA_HOME", "/data/me", 1);
    // XDG_DATA_HOME is used when set; once it is unset, the folder falls back to HOME's
    // .local/share.
    EXPECT_EQ(InstalledPlaces().showsFolder, fs::path("/data/me/imagesaver/shows"));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/me", 1);
    EXPECT_EQ(InstalledPlaces().showsFolder, fs::path("/home/me/.local/share/imagesaver/shows"));
    // The program's file name is imagesaver whatever the environment holds.
    EXPECT_EQ(fs::path(InstalledPlaces().program).filename(), "imagesaver");
}

} // namespace
