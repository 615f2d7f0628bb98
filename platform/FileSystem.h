#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Paths in settings files come from Windows: both "\" and "/" separate folders, and on Linux a
// drive letter is only text. These helpers take such paths and touch the file system.

// File names are held as bytes in std::string, and become paths only through these two. Linux
// takes the bytes as they are. Windows spells names in UTF-16: a name is read as shown text is
// read, as UTF-8 when it is valid UTF-8 and otherwise in Windows-1252, the code page the settings
// files were written in; a path comes back in UTF-8.
[[nodiscard]] std::filesystem::path ToFileSystemPath(std::string_view name);
[[nodiscard]] std::string FromFileSystemPath(const std::filesystem::path& path);

// The path with every "\" and "/" turned into the system's own separator.
[[nodiscard]] std::string ToNativePath(std::string_view path);

// A regular file (or a link to one) exists at the path; a folder does not count.
[[nodiscard]] bool FileExists(std::string_view path);
[[nodiscard]] bool DirectoryExists(std::string_view path);

// The names of the entries of a folder that are not folders, in no particular order; nothing
// when the folder cannot be read.
[[nodiscard]] std::vector<std::string> ListFileNames(std::string_view folder);

// The path the program was started as, with symbolic links left as they are, so that a link to
// the program inside a show's folder makes that folder the program's folder. A bare name is
// looked up in PATH as the shell did; on Windows it is the program file itself.
[[nodiscard]] std::string ProgramPathFromArgv0(std::string_view argv0);

} // namespace platform
