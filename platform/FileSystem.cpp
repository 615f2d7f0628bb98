#include "platform/FileSystem.h"

#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool StatIs(std::string_view path, mode_t type)
{
    struct stat info {};
    return ::stat(ToNativePath(path).c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

std::string CurrentDirectory()
{
    std::string buffer(4096, '\0');
    if (::getcwd(buffer.data(), buffer.size()) == nullptr)
        return {};
    buffer.resize(std::char_traits<char>::length(buffer.c_str()));
    return buffer;
}

std::string Absolute(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return std::string(path);
    return CurrentDirectory() + "/" + std::string(path);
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

std::string RunningExecutable()
{
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    return length > 0 ? buffer.substr(0, static_cast<size_t>(length)) : std::string();
}

} // namespace

std::string ToNativePath(std::string_view path)
{
    std::string native(path);
    for (char& c : native) {
        if (c == '\\')
            c = '/';
    }
    return native;
}

bool FileExists(std::string_view path) { return !path.empty() && StatIs(path, S_IFREG); }

bool DirectoryExists(std::string_view path) { return !path.empty() && StatIs(path, S_IFDIR); }

std::vector<std::string> ListFileNames(std::string_view folder)
{
    std::vector<std::string> names;
    const std::string native = ToNativePath(folder);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(native.c_str()), &::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Most file systems say what an entry is; only a link, or an entry of unknown type, needs
        // a look at what it names. That keeps a folder of 100,000 pictures quick to list.
        const bool typeKnown = entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN;
        const bool folder = typeKnown ? entry->d_type == DT_DIR : DirectoryExists(native + "/" + name);
        if (!folder)
            names.push_back(name);
    }
    return names;
}

std::string ProgramPathFromArgv0(std::string_view argv0)
{
    if (argv0.find('/') != std::string_view::npos)
        return std::string(argv0);
    std::string found = SearchPath(argv0);
    if (found.empty())
        found = RunningExecutable();
    return found.empty() ? std::string(argv0) : found;
}

} // namespace platform
