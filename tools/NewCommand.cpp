#include "tools/NewCommand.h"

#include "platform/FileSystem.h"
#include "platform/IniRegistry.h"
#include "platform/ini/IniFile.h"
#include "settings/Settings.h"
#include "tools/ShowMedia.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPicturesSection = "Pictures";
constexpr std::string_view kMusicSection = "Music";
constexpr std::string_view kSettingsExtension = ".002";
constexpr std::string_view kProgramName = "imagesaver";
// The longest file name Linux file systems take, in bytes.
constexpr size_t kLongestFileName = 255;
// The show is built in a folder named "." + NAME + "-XXXXXX", the longest name it needs.
constexpr size_t kBuildFolderNameExtra = 8;

struct TNewOptions {
    std::string name;
    std::vector<std::string> pictures;
    std::vector<std::string> music;
    std::optional<std::string> title;
    std::optional<std::string> into;
    bool force = false;
};

int Usage()
{
    std::cerr << "usage: imagesaver-tool new NAME [--pictures DIR|FILE]... [--music DIR|FILE]...\n"
                 "         [--title TEXT] [--into FOLDER] [--force]\n"
                 "  makes the show FOLDER/NAME (FOLDER is ~/.local/share/imagesaver/shows unless given)\n";
    return 2;
}

// The one word that is not an option is the name; every option but --force takes a value.
std::optional<TNewOptions> ParseNewOptions(std::span<const std::string> args)
{
    TNewOptions options;
    bool named = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--force") {
            options.force = true;
        } else if (!arg.starts_with("--")) {
            if (named)
                return std::nullopt;
            options.name = arg;
            named = true;
        } else if (i + 1 >= args.size()) {
            return std::nullopt;
        } else if (arg == "--pictures") {
            options.pictures.push_back(args[++i]);
        } else if (arg == "--music") {
            options.music.push_back(args[++i]);
        } else if (arg == "--title") {
            options.title = args[++i];
        } else if (arg == "--into") {
            options.into = args[++i];
        } else {
            return std::nullopt;
        }
    }
    if (!named)
        return std::nullopt;
    return options;
}

// The name becomes a folder, the settings file NAME.002 and the link NAME, by which the saver
// finds its settings again; and it is quoted in XScreenSaver's list of savers.
void CheckShowName(const std::string& name)
{
    const auto refuse = [&name](const std::string& why) {
        throw TShowRefusal("\"" + name + "\" cannot name a show: " + why);
    };
    if (name.empty() || name == "." || name == "..")
        refuse("it names no file");
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
        refuse("a name holds no folder separator");
    if (name.size() + kBuildFolderNameExtra > kLongestFileName)
        refuse("it is too long for a file name");
    // The saver's name is its program's name cut before the extension, and a "~" marks a short
    // Windows name to be looked up: either would lead it to another settings file.
    if (name.find('.') != std::string::npos)
        refuse("the saver would read the text after \".\" as an extension");
    if (name.find('~') != std::string::npos)
        refuse("the saver would take a name with \"~\" for a short Windows name");
    for (const char c : name) {
        if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            refuse("XScreenSaver's list of savers cannot hold it");
    }
}

void CheckProgram(const std::string& program)
{
    if (!platform::FileExists(program) || ::access(program.c_str(), X_OK) != 0)
        throw TShowRefusal("the saver is not installed beside imagesaver-tool: no program " + program);
}

// A show made by this command holds its settings file and its link, nothing else; anything more
// is the user's, and --force must not throw it away.
bool IsReplaceableShow(const fs::path& folder, const std::string& name)
{
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return false;
    const std::set<std::string> ours = {name, name + std::string(kSettingsExtension)};
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (!ours.contains(entry.path().filename().string()))
            return false;
    }
    return !error;
}

void CheckTarget(const fs::path& target, const std::string& name, bool force)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(target, error)))
        return;
    if (!force)
        throw TShowRefusal("a show named " + name + " exists already in " + target.string() + " (--force replaces it)");
    if (!IsReplaceableShow(target, name))
        throw TShowRefusal(target.string() + " holds more than a show; it is not replaced");
}

// The list section's keys, refused when they are more than the saver reads of a section.
TStringList ListKeys(const TStringList& entries, std::string_view section)
{
    TStringList keys;
    size_t bytes = 0;
    for (const std::string& entry : entries) {
        keys.push_back(ListKey(entry));
        bytes += keys.back().size() + 1; // each name is followed by a zero byte
    }
    if (bytes > platform::IniFile::kKeyNameBufferSize)
        throw TShowRefusal("too many entries for the [" + std::string(section) + "] list: the saver reads " +
                           std::to_string(platform::IniFile::kKeyNameBufferSize) + " bytes of their names");
    return keys;
}

// A folder that the show is built in and that goes with everything in it unless it is kept.
class TBuildFolder {
public:
    explicit TBuildFolder(const fs::path& beside)
    {
        std::string pattern = (beside.parent_path() / ("." + beside.filename().string() + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "cannot make a folder beside " + beside.string());
        path_ = pattern;
        // A temporary folder is private; the show gets the permissions of any folder the user makes.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        fs::permissions(path_, static_cast<fs::perms>(0777 & ~mask));
    }
    TBuildFolder(const TBuildFolder&) = delete;
    TBuildFolder& operator=(const TBuildFolder&) = delete;
    ~TBuildFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    [[nodiscard]] const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The settings file of a new show, written the way the saver writes it: its lists first, then every
// setting by the saver's own writer from the record the saver reads out of a file without any.
void WriteShowSettings(const std::string& program, const TStringList& pictureKeys, const TStringList& musicKeys,
                       const std::string& title)
{
    const std::string settingsFile = program + std::string(kSettingsExtension);
    platform::IniFile lists(settingsFile, "");
    for (const std::string& key : pictureKeys)
        lists.WriteBool(kPicturesSection, key, true);
    for (const std::string& key : musicKeys)
        lists.WriteBool(kMusicSection, key, true);
    lists.Save();

    // The registry store the saver reads too, since the default of a setting depends on it.
    const platform::IniRegistry registry(platform::IniRegistry::DefaultStorePath());
    LocateSettingsFile({program, &registry, std::nullopt});
    ReadSettings();
    Settings.ScrName = title;
    Settings.PlayMusic = !musicKeys.empty();
    WriteSettings();
}

void MoveIntoPlace(const fs::path& built, const fs::path& target, bool replace)
{
    // An exchange swaps the two folders at once, so the old show is there until the new one is.
    const unsigned int flags = replace ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, target.c_str(), flags) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot put the show in place at " + target.string());
}

// A word the shell passes on as it is: quoted when it holds anything but the plainest characters.
std::string ShellWord(const std::string& text)
{
    const bool plain = !text.empty() && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                               "0123456789_@%+=:,./-") == std::string::npos;
    if (plain)
        return text;
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// How the user starts the saver: by its bare name when that finds this program, else by its path.
std::string ProgramWord(const std::string& program)
{
    std::error_code error;
    const bool found = fs::equivalent(platform::ProgramPathFromArgv0(kProgramName), program, error);
    return found && !error ? std::string(kProgramName) : ShellWord(program);
}

// A value of an X resource file such as ~/.xscreensaver keeps a backslash only doubled.
std::string XResourceText(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return escaped;
}

void PrintNextSteps(const std::string& name, const fs::path& target, const std::string& program, size_t pictures,
                    size_t tracks)
{
    const std::string saver = ProgramWord(program);
    const std::string show = " --show " + ShellWord((target / (name + std::string(kSettingsExtension))).string());
    std::cout << "Made the show " << name << " in " << target.string() << ": " << pictures
              << (pictures == 1 ? " picture" : " pictures") << ", " << tracks << (tracks == 1 ? " track" : " tracks")
              << ".\n\n"
              << "Watch it (any key ends it):\n  " << saver << show << " /s\n"
              << "Change its settings:\n  " << saver << show << " /c\n"
              << "Make it your screensaver: add this line to the \"programs:\" list in ~/.xscreensaver\n"
              << "(XScreenSaver 6 writes every entry of that list this way, each but the last ending in \\n\\):\n"
              << "  \"" << name << "\" " << XResourceText(saver + " --root" + show) << "  \\n\\\n";
}

fs::path ShowsFolder(const TNewOptions& options, const TNewShowPlaces& places)
{
    if (!options.into)
        return places.showsFolder;
    return fs::absolute(*options.into).lexically_normal();
}

int MakeShow(const TNewOptions& options, const TNewShowPlaces& places, TToolServices& services)
{
    CheckShowName(options.name);
    CheckProgram(places.program);
    if (options.pictures.empty())
        throw TShowRefusal("a show needs pictures: name a folder or a file with --pictures");
    if (options.title && options.title->find_first_of("\r\n") != std::string::npos)
        throw TShowRefusal("a title is one line");
    const fs::path folder = ShowsFolder(options, places);
    if (folder.string().find('\\') != std::string::npos)
        throw TShowRefusal("the saver reads \"\\\" as a folder separator, so it cannot run a show in " + folder.string());
    const fs::path target = folder / options.name;
    CheckTarget(target, options.name, options.force);

    TStringList pictureEntries;
    size_t pictures = 0;
    for (const std::string& given : options.pictures) {
        TPictureEntry entry = PictureEntry(given, services);
        pictureEntries.push_back(std::move(entry.entry));
        pictures += entry.pictures.size();
    }
    TStringList musicEntries;
    for (const std::string& given : options.music) {
        for (std::string& track : MusicEntries(given, services))
            musicEntries.push_back(std::move(track));
    }
    const TStringList pictureKeys = ListKeys(pictureEntries, kPicturesSection);
    const TStringList musicKeys = ListKeys(musicEntries, kMusicSection);

    fs::create_directories(folder);
    const TBuildFolder built(target);
    const fs::path program = built.Path() / options.name;
    WriteShowSettings(program.string(), pictureKeys, musicKeys, options.title.value_or(options.name));
    fs::create_symlink(places.program, program);
    MoveIntoPlace(built.Path(), target, options.force && fs::exists(fs::symlink_status(target)));
    PrintNextSteps(options.name, target, places.program, pictures, musicEntries.size());
    return 0;
}

} // namespace

TNewShowPlaces InstalledPlaces()
{
    std::error_code error;
    const fs::path tool = fs::read_symlink("/proc/self/exe", error);
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path data;
    if (dataHome != nullptr && *dataHome == '/')
        data = dataHome;
    else if (home != nullptr && *home != '\0')
        data = fs::path(home) / ".local" / "share";
    return {(tool.parent_path() / kProgramName).string(), data.empty() ? fs::path() : data / "imagesaver" / "shows"};
}

int RunNewCommandIn(std::span<const std::string> args, const TNewShowPlaces& places, TToolServices& services)
{
    const std::optional<TNewOptions> options = ParseNewOptions(args);
    if (!options)
        return Usage();
    try {
        if (!options->into && places.showsFolder.empty())
            throw TShowRefusal("neither XDG_DATA_HOME nor HOME is set: name the shows' folder with --into");
        return MakeShow(*options, places, services);
    } catch (const std::exception& error) {
        std::cerr << "imagesaver-tool new: " << error.what() << '\n';
        return 1;
    }
}

int RunNewCommand(std::span<const std::string> args, TToolServices& services)
{
    return RunNewCommandIn(args, InstalledPlaces(), services);
}
