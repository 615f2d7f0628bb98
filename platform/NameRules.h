#pragma once

#include <string>
#include <string_view>

// How the saver compares and takes apart names: section and key names of its INI files, and the
// paths in them. Both come from a Windows tool, so the rules are that tool's, whatever the
// locale: case is folded for the ASCII letters only, and both "\" and "/" separate folders.
// Header-only, so that the INI layer below the platform services can use it too.
namespace platform {

[[nodiscard]] constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
[[nodiscard]] constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with its ASCII letters upper-cased: the order Windows file systems list names in, so
// that "_" and "[" come after every letter.
[[nodiscard]] inline std::string UpperCaseAscii(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = UpperAscii(c);
    return upper;
}

// One spelling for all the ways a name may be written, for looking names up.
[[nodiscard]] inline std::string FoldCase(std::string_view text)
{
    std::string folded(text);
    for (char& c : folded)
        c = LowerAscii(c);
    return folded;
}

[[nodiscard]] constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

[[nodiscard]] constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// A drive prefix is a letter and ":" at the very start ("C:\Pics", "D:name.jpg"). Anywhere else
// ":" is an ordinary character of a Linux file name ("Party 20:15.jpg").
[[nodiscard]] constexpr bool HasDrivePrefix(std::string_view path)
{
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return path.size() >= 2 && isLetter(path[0]) && path[1] == ':';
}

// A path splits into its folder part and its file name after the last "\" or "/", or, when it
// has neither, after a drive prefix. The length of the folder part, separator included.
[[nodiscard]] constexpr size_t FolderPartLength(std::string_view path)
{
    for (size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1]))
            return i;
    }
    return HasDrivePrefix(path) ? 2 : 0;
}

// The folder part including its separator ("C:\Pics\"), or "" when the path has none.
[[nodiscard]] inline std::string ExtractFileDir(std::string_view path)
{
    return std::string(path.substr(0, FolderPartLength(path)));
}

// The text after the folder part.
[[nodiscard]] inline std::string ExtractFileName(std::string_view path)
{
    return std::string(path.substr(FolderPartLength(path)));
}

// The file name's extension with its dot: the text from the last "." of the name (a dot in a
// folder name does not count), or "" when the name has none.
[[nodiscard]] inline std::string ExtractFileExt(std::string_view path)
{
    const std::string_view name = path.substr(FolderPartLength(path));
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

// The name cut before the first occurrence of its extension, as the building tool cuts names:
// "sunset.jpg" gives "sunset", and "a.jpg.jpg" gives "a". A name without an extension stays whole.
[[nodiscard]] inline std::string CutBeforeExtension(std::string_view name)
{
    const std::string extension = ExtractFileExt(name);
    return extension.empty() ? std::string(name) : std::string(name.substr(0, name.find(extension)));
}

} // namespace platform
