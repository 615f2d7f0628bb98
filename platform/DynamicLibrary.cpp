#include "platform/DynamicLibrary.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// A bare name is looked for beside the real program file first (argv[0] would give the folder of
// a link to it), where the build folder keeps the program's libraries, then in the private
// library folder of an installed program, which the build names relative to the program's
// folder so that an installation works wherever it was put. A library found there is the one
// meant: should it fail to load, its reason is reported rather than hidden behind another copy
// that the system's search might find.
std::string LocateBareName(const std::string& name)
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return name;
    const std::filesystem::path folder = program.parent_path();
    for (const std::filesystem::path& candidate : {folder / name, folder / IMAGESAVER_PRIVATE_LIBRARY_FOLDER / name}) {
        // The program's path has no links left, so ".." can be resolved by its text alone.
        if (std::filesystem::exists(candidate, error))
            return candidate.lexically_normal().string();
    }
    return name;
}

} // namespace

DynamicLibrary DynamicLibrary::Load(const std::string& name)
{
    const std::string path = name.find('/') == std::string::npos ? LocateBareName(name) : name;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // The loader's reason names the file already.
        const char* reason = ::dlerror();
        throw DynamicLibraryError(reason != nullptr ? reason : "cannot load " + path);
    }
    return DynamicLibrary(handle);
}

void DynamicLibrary::Unload()
{
    if (handle_ != nullptr && !keepLoaded_)
        ::dlclose(handle_);
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const std::string& name) const { return ::dlsym(handle_, name.c_str()); }

} // namespace platform
