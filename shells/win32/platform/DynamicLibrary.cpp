#include "platform/DynamicLibrary.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace {

// The real program file, as the system loaded it: a copy of the program in a show's folder finds
// its own libraries.
std::filesystem::path ProgramFile()
{
    std::string buffer(MAX_PATH, '\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return buffer.substr(0, length);
        buffer.resize(buffer.size() * 2);
    }
}

// A bare name is looked for beside the real program file first. A library found there is the one
// meant: should it fail to load, its reason is reported rather than hidden behind another copy
// that the system's search might find.
std::string LocateBareName(const std::string& name)
{
    const std::filesystem::path beside = ProgramFile().parent_path() / name;
    std::error_code error;
    return std::filesystem::exists(beside, error) ? beside.string() : name;
}

bool HasFolder(const std::string& path) { return std::filesystem::path(path).has_parent_path(); }

} // namespace

DynamicLibrary DynamicLibrary::Load(const std::string& name)
{
    const std::string path = HasFolder(name) ? name : LocateBareName(name);
    // A bare name found nowhere else is looked for in the system's folders only: the current
    // folder, which may be any show's, is no place to take code from.
    const DWORD search = HasFolder(path) ? 0 : LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
    HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, search);
    if (module == nullptr) {
        const auto error = static_cast<int>(::GetLastError());
        throw DynamicLibraryError("cannot load " + path + ": " + std::system_category().message(error));
    }
    return DynamicLibrary(module);
}

void DynamicLibrary::Unload()
{
    if (handle_ != nullptr && !keepLoaded_)
        ::FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
}

void* DynamicLibrary::Symbol(const std::string& name) const
{
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
}

} // namespace platform
