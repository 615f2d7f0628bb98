/*
 * Makes on first use a folder only this user can enter, under a non-empty, existing
 * XDG_RUNTIME_DIR or else the system temporary folder, then creates new files inside it by name;
 * each CreateUniqueFile call makes the folder first if needed, and the destructors remove the
 * folder with its content, or one file, ignoring errors.
 */
#include "slideshow/PrivateTempFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace {

[[noreturn]] void ThrowErrno(const std::string& what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

std::filesystem::path BaseTempFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An unset, empty or non-folder value falls back to the system temporary folder.
    if (runtime != nullptr && *runtime != '\0' && std::filesystem::is_directory(runtime))
        return runtime;
    return std::filesystem::temp_directory_path();
}

} // namespace

TPrivateTempFolder::~TPrivateTempFolder()
{
    if (path_.empty())
        return;
    std::error_code ignored;
    // Errors are swallowed so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

void TPrivateTempFolder::EnsureFolder()
{
    if (!path_.empty())
        return;
    // mkdtemp makes the folder with mode 0700 and a name nobody could have taken before us.
    std::string pattern = (BaseTempFolder() / "imagesaver-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        ThrowErrno("cannot create a private temporary folder");
    path_ = pattern;
}

std::string TPrivateTempFolder::CreateUniqueFile(std::string_view stem, std::string_view extension)
{
    EnsureFolder();
    std::string pattern = path_ + "/" + std::string(stem) + "XXXXXX" + std::string(extension);
    // O_EXCL inside: the file is new, readable and writable by us alone.
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(extension.size()));
    if (fd < 0)
        ThrowErrno("cannot create a temporary picture file");
    ::close(fd);
    return pattern;
}

TTemporaryFile::~TTemporaryFile()
{
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}
