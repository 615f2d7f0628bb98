#include "platform/FileSystem.h"

#include "platform/TextEncoding.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace platform {

namespace {

namespace fs = std::filesystem;

bool StatusIs(std::string_view path, fs::file_type type)
{
    std::error_code error;
    return fs::status(ToFileSystemPath(ToNativePath(path)), error).type() == type;
}

#ifdef _WIN32

// Windows hands a program the path it was started by, and has no links to programs that a
// search should keep: a bare name is the program file itself, as the C runtime reports it.
std::string ProgramPathOfBareName(std::string_view)
{
    return _pgmptr != nullptr ? std::string(_pgmptr) : std::string();
}

#else

std::string Absolute(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return std::string(path);
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return (error ? std::string() : current.string()) + "/" + std::string(path);
}

std::string SearchPath(std::string_view name)
{
    const char* searchPath = std::getenv("PATH");
    std::string_view folders = searchPath != nullptr ? searchPath : "";
    while (!folders.empty()) {
        const size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        const std::string candidate = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + std::string(name);
        if (FileExists(candidate) && ::access(candidate.c_str(), X_OK) == 0)
            return Absolute(candidate);
        if (colon == std::string_view::npos)
            break;
        folders.remove_prefix(colon + 1);
    }
    return {};
}

// A bare name is looked up in PATH as the shell did, so that a link found there stays the path;
// failing that, the program file the kernel ran.
std::string ProgramPathOfBareName(std::string_view name)
{
    if (std::string found = SearchPath(name); !found.empty())
        return found;
    std::error_code error;
    const fs::path running = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : running.string();
}

#endif

} // namespace

#ifdef _WIN32

fs::path ToFileSystemPath(std::string_view name)
{
    const std::string utf8 = ToDisplayText(name);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string FromFileSystemPath(const fs::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

#else

fs::path ToFileSystemPath(std::string_view name) { return fs::path(name); }

std::string FromFileSystemPath(const fs::path& path) { return path.string(); }

#endif

std::string ToNativePath(std::string_view path)
{
    std::string native(path);
    for (char& c : native) {
        if (c == '\\' || c == '/')
            c = static_cast<char>(fs::path::preferred_separator);
    }
    return native;
}

bool FileExists(std::string_view path) { return !path.empty() && StatusIs(path, fs::file_type::regular); }

bool DirectoryExists(std::string_view path) { return !path.empty() && StatusIs(path, fs::file_type::directory); }

std::vector<std::string> ListFileNames(std::string_view folder)
{
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entries(ToFileSystemPath(ToNativePath(folder)), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        // The entry keeps the type that listing the folder told (most Linux file systems do), so
        // only a link, or an entry of unknown type, needs a look at what it names. That keeps a
        // folder of 100,000 pictures quick to list. (The Windows build's C++ library learns no
        // type from a listing and looks at every entry.)
        std::error_code typeError;
        if (!entries->is_directory(typeError))
            names.push_back(FromFileSystemPath(entries->path().filename()));
    }
    return names;
}

std::string ProgramPathFromArgv0(std::string_view argv0)
{
    if (ToFileSystemPath(argv0).has_parent_path())
        return std::string(argv0);
    const std::string found = ProgramPathOfBareName(argv0);
    return found.empty() ? std::string(argv0) : found;
}

} // namespace platform
