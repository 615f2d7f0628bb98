/*
 * Turns the list sections of the settings file into lists of pictures, sounds and addresses.
 * ReadMediaList resolves each key through ResolvePath, then either appends the entry or expands an
 * existing folder with ExpandPictureFolder or ExpandShortcutFolder. Both expansions use ListFiles,
 * which filters with MatchesMask and orders with SortAsListed. SettingsFile, ExeFolder and
 * BuilderFolder must be set first, and the section's keys are left in the shared KeyScratch.
 */
#include "settings/MediaLists.h"

#include "platform/FileSystem.h"
#include "platform/NameRules.h"
#include "platform/ini/IniFile.h"
#include "settings/Settings.h"

#include <algorithm>

namespace {

constexpr std::string_view kUrlMarker = "://";
constexpr std::string_view kEscapedEquals = "**";
constexpr std::string_view kSampleFolder = "sample";
// The show's own formats first, in their old order (JPEG under both its names), then PNG, which
// the saver reads as well when a picture is listed by name, then the ones today's cameras and
// phones write.
constexpr std::string_view kPictureMasks[] = {"*.jpg",  "*.jpeg", "*.gif",  "*.bmp",  "*.png", "*.webp",
                                              "*.tif",  "*.tiff", "*.heic", "*.heif", "*.avif"};
constexpr std::string_view kShortcutMask = "*.url";

// Scans left to right and consumes each "**" as one '=', so "a**b" gives "a=b", "***" gives "=*",
// and a lone '*' is copied as it is.
std::string Unescape(std::string_view entry)
{
    std::string path;
    for (size_t i = 0; i < entry.size(); ++i) {
        if (entry.substr(i, kEscapedEquals.size()) == kEscapedEquals) {
            path += '=';
            ++i;
        } else {
            path += entry[i];
        }
    }
    return path;
}

std::string WithTrailingSeparator(std::string_view folder)
{
    std::string result(folder);
    if (result.empty() || !platform::IsPathSeparator(result.back()))
        result += '/';
    return result;
}

// Sorts names the way the file systems the shows come from list them; names equal but for case
// keep a stable, byte-wise order.
void SortAsListed(TStringList& names)
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& name : names)
        keyed.emplace_back(platform::UpperCaseAscii(name), std::move(name));
    // Pairs compare by upper-case key first and by the untouched name only on a tie: "b.jpg" and
    // "B.jpg" share "B.JPG", and "B.jpg" sorts first.
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

} // namespace

std::string FromShowFolder(std::string_view path)
{
    const bool rooted = !path.empty() && platform::IsPathSeparator(path.front());
    const bool drive = platform::HasDrivePrefix(path);
    const bool address = path.find(kUrlMarker) != std::string_view::npos;
    // E.g. "pics/a.jpg" becomes ExeFolder followed by "pics/a.jpg", while "/data/a.jpg" or any
    // entry holding "://" is returned as written.
    if (path.empty() || rooted || drive || address)
        return std::string(path);
    return ExeFolder + std::string(path);
}

bool MatchesMask(std::string_view name, std::string_view mask)
{
    // Classic wildcard walk: remember the last '*' and retry from one character further on.
    size_t n = 0;
    size_t m = 0;
    size_t starMask = std::string_view::npos;
    size_t starName = 0;
    // starMask remembers the last '*' and starName where its match began; on a mismatch the star
    // takes one more name character and the rest of the mask is tried again. For "a.jpg" against
    // "*.jpg", '.' fails on 'a', the star absorbs 'a', then ".jpg" matches.
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || platform::LowerAscii(mask[m]) == platform::LowerAscii(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Once the name is used up only '*'s may remain, so "a" matches "a*" but not "a?".
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

void ListFiles(std::string_view folder, std::string_view mask, TStringList& list, bool withExtension)
{
    list.clear();
    for (std::string& name : platform::ListFileNames(WithTrailingSeparator(folder))) {
        if (!MatchesMask(name, mask))
            continue;
        // The cut comes before sorting, so the shortened names are what gets ordered.
        if (!withExtension)
            name.erase(name.size() - platform::ExtractFileExt(name).size());
        list.push_back(std::move(name));
    }
    SortAsListed(list);
}

bool ResolvePath(std::string& path)
{
    path = Unescape(path);
    if (path.empty())
        return false;
    path = FromShowFolder(path);
    // Addresses and paths ending in a separator are accepted without a disk check.
    if (path.find(kUrlMarker) != std::string::npos)
        return true;
    if (platform::IsPathSeparator(path.back()))
        return true;
    if (platform::FileExists(path))
        return true;
    const std::string name = platform::ExtractFileName(path);
    // A file missing where written is sought by its bare name beside the program, then in the
    // building tool's sample folder; the first one found replaces path.
    for (const std::string& candidate : {ExeFolder + name, BuilderSubfolder(kSampleFolder) + name}) {
        if (platform::FileExists(candidate)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

void ExpandPictureFolder(std::string_view folder, TStringList& list, TListedPaths& listed)
{
    if (!platform::DirectoryExists(folder))
        return;
    const std::string prefix = WithTrailingSeparator(folder);
    TStringList names;
    // Masks run in table order and each mask's files come sorted, so files group by extension;
    // listed, holding folded paths, drops any file already in the list.
    for (const std::string_view mask : kPictureMasks) {
        ListFiles(folder, mask, names, true);
        for (const std::string& name : names) {
            std::string path = prefix + name;
            if (listed.insert(platform::FoldCase(path)).second)
                list.push_back(std::move(path));
        }
    }
}

void ExpandShortcutFolder(std::string_view folder, TStringList& list)
{
    if (!platform::DirectoryExists(folder))
        return;
    const std::string prefix = WithTrailingSeparator(folder);
    TStringList names;
    ListFiles(folder, kShortcutMask, names, true);
    for (const std::string& name : names) {
        std::string url;
        try {
            // A TFileReadError leaves url empty, so that shortcut is skipped; other exceptions
            // still propagate.
            url = platform::IniFile::Load(platform::ToNativePath(prefix + name)).ReadString("InternetShortcut", "URL", "");
        } catch (const platform::TFileReadError&) {
            // A shortcut that is no file (a FIFO, a giant) names no address, like an empty one.
        }
        if (!url.empty())
            list.push_back(std::move(url));
    }
}

void ReadMediaList(std::string_view section, TStringList& list, TFolderExpansion expansion)
{
    KeyScratch = SettingsFile.ReadSection(section);
    TListedPaths listed;
    for (const std::string& entry : list)
        listed.insert(platform::FoldCase(entry));
    for (const std::string& key : KeyScratch) {
        std::string entry = key;
        if (!ResolvePath(entry))
            continue;
        // The switch is read under the key as written, not the resolved path, with true as its
        // default.
        if (!SettingsFile.ReadBool(section, key, true))
            continue;
        // Only a folder that exists is expanded; files, addresses and missing folders are appended
        // as resolved.
        if (expansion == TFolderExpansion::fePictures && platform::DirectoryExists(entry)) {
            ExpandPictureFolder(entry, list, listed);
        } else if (expansion == TFolderExpansion::feShortcuts && platform::DirectoryExists(entry)) {
            ExpandShortcutFolder(entry, list);
        } else {
            // Recording it lets a later folder in the same section skip that picture.
            listed.insert(platform::FoldCase(entry));
            list.push_back(std::move(entry));
        }
    }
}
