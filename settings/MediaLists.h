#pragma once

#include "settings/SaverSetting.h"

#include <string>
#include <string_view>
#include <unordered_set>

// What an existing folder named in a list turns into.
enum class TFolderExpansion {
    feNone,      // the folder path stays an entry
    fePictures,  // the pictures it holds
    feShortcuts, // the addresses of the internet shortcuts it holds
};

// Appends the usable entries of a list section of SettingsFile to `list`, in file order.
void ReadMediaList(std::string_view section, TStringList& list, TFolderExpansion expansion);

// Unescapes one entry ("**" stands for "=") and resolves it: as written (a relative path from the
// program's folder), beside the program, or among the building tool's samples. True when the
// entry is usable; `path` then holds it.
bool ResolvePath(std::string& path);

// The paths a list holds, folded to one case, kept beside it while it is filled so that a big
// picture folder is checked for duplicates in constant time per picture.
using TListedPaths = std::unordered_set<std::string>;

// Appends the JPEG (.jpg, then .jpeg), then GIF, then BMP, then PNG, then WebP, then TIFF, then
// HEIC, HEIF and AVIF files of a folder, skipping paths already in the list without regard to
// case; `listed` holds the list's paths and learns the new ones.
void ExpandPictureFolder(std::string_view folder, TStringList& list, TListedPaths& listed);

// Appends the "URL" of every internet shortcut (*.url) in a folder.
void ExpandShortcutFolder(std::string_view folder, TStringList& list);

// Replaces `list` with the names of the files in `folder` that match `mask` ("*" and "?"
// wildcards, without regard to case), sorted as a Windows file system lists them (letters
// folded to upper case, so "_" and "[" come after "Z"); without `withExtension`
// each name is cut before its last ".".
void ListFiles(std::string_view folder, std::string_view mask, TStringList& list, bool withExtension);

// A show folder can move as a whole, so a path written relative to nothing in particular is taken
// relative to the show's folder (ExeFolder). Addresses, rooted paths, drive paths and the empty
// path stay as they are.
[[nodiscard]] std::string FromShowFolder(std::string_view path);

// Whether a file name matches a mask of "*" and "?" wildcards, without regard to case.
[[nodiscard]] bool MatchesMask(std::string_view name, std::string_view mask);
