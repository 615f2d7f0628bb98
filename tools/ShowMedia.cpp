#include "tools/ShowMedia.h"

#include "platform/FileSystem.h"
#include "platform/ini/IniFile.h"
#include "settings/MediaLists.h"
#include "show/PictureComposer.h"
#include "tools/ImageFiles.h"

#include <filesystem>
#include <optional>

namespace {

// Pictures are read only to learn that they can be: at this size the JPEG reader decodes an
// eighth of the pixels and the others average their rows down as they come.
constexpr int32_t kProbeSide = 64;
constexpr std::string_view kProbeSection = "List";

// The absolute path of what the user named, with "." and ".." taken out; relative paths are from
// the current folder, as in the shell the user typed them into.
std::filesystem::path AbsolutePath(const std::string& given)
{
    return std::filesystem::absolute(platform::ToFileSystemPath(given)).lexically_normal();
}

std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Whether the saver's readers read the file. Only regular files are opened: a FIFO would wait for
// a writer for good.
bool SaverReadsPicture(TToolServices& services, const std::string& file)
{
    if (WhyNotARegularFile(file))
        return false;
    const TShowServices readers{&services.Pictures(), nullptr};
    try {
        (void)ReadPictureFile(readers, platform::ToFileSystemPath(file), file, 0, TPictureSize{kProbeSide, kProbeSide},
                              TExifRotation::apply);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Whether the system takes the file's content for sound, as the media player decides what it
// plays; the name plays no part, so a text file named .mp3 is no track.
bool HoldsSound(TToolServices& services, const std::string& file)
{
    return !WhyNotARegularFile(file) && services.HoldsSound(file);
}

} // namespace

TPictureEntry PictureEntry(const std::string& given, TToolServices& services)
{
    const std::filesystem::path path = AbsolutePath(given);
    if (IsFolder(path)) {
        TPictureEntry folder{WithoutTrailingSeparator(platform::FromFileSystemPath(path)) + "/", {}};
        TListedPaths listed;
        ExpandPictureFolder(folder.entry, folder.pictures, listed);
        // One picture the saver reads is enough for the folder to show; the others are read when
        // their turn comes, and skipped then if they cannot be.
        for (const std::string& picture : folder.pictures) {
            if (SaverReadsPicture(services, picture))
                return folder;
        }
        throw TShowRefusal("the folder " + given + " holds no picture the saver reads");
    }
    if (!std::filesystem::exists(path))
        throw TShowRefusal("there is no picture folder or file " + given);
    const std::string file = platform::FromFileSystemPath(path);
    if (!SaverReadsPicture(services, file))
        throw TShowRefusal(given + " is not a picture the saver reads");
    return {file, {file}};
}

TStringList MusicEntries(const std::string& given, TToolServices& services)
{
    const std::filesystem::path path = AbsolutePath(given);
    if (IsFolder(path)) {
        const std::string folder = WithoutTrailingSeparator(platform::FromFileSystemPath(path)) + "/";
        TStringList names;
        ListFiles(folder, "*", names, true);
        TStringList tracks;
        for (const std::string& name : names) {
            if (HoldsSound(services, folder + name))
                tracks.push_back(folder + name);
        }
        if (tracks.empty())
            throw TShowRefusal("the folder " + given + " holds no music the saver would play");
        return tracks;
    }
    if (!std::filesystem::exists(path))
        throw TShowRefusal("there is no music folder or file " + given);
    const std::string file = platform::FromFileSystemPath(path);
    if (!HoldsSound(services, file))
        throw TShowRefusal(given + " is not music the saver would play");
    return {file};
}

std::string ListKey(const std::string& entry)
{
    // The saver takes both separators for folders, so a "\" inside a Linux name would lead it to
    // another file.
    if (entry.find('\\') != std::string::npos)
        throw TShowRefusal(entry + " cannot be listed: the saver reads \"\\\" as a folder separator");
    std::string key;
    for (const char c : entry)
        key += c == '=' ? std::string("**") : std::string(1, c);
    // The entry goes through the saver's own reading: a line of a list section, its key read back
    // and resolved.
    const platform::IniFile list("", "[" + std::string(kProbeSection) + "]\n" + key + "=1\n");
    const std::vector<std::string> keys = list.ReadSection(kProbeSection);
    std::string readBack = keys.size() == 1 ? keys.front() : std::string();
    if (!ResolvePath(readBack) || readBack != entry)
        throw TShowRefusal(entry + " cannot be listed: the settings file cannot hold its name unchanged");
    return key;
}
