#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

// Why a library could not be loaded, in the system loader's words.
class DynamicLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A shared library loaded at run time. Destroying it unloads the library unless KeepLoaded was
// called first. Linux (platform/DynamicLibrary.cpp) and Windows (shells/win32/platform/) each
// load it with their own system loader.
class DynamicLibrary {
public:
    // Loads `name`. A bare name (no folder) is looked for first in the folder of the real program
    // file, links resolved, so that a show folder holding a link to the program still finds the
    // program's own libraries: beside it in the build folder, then, on Linux, in the private
    // library folder that lies at a fixed place from an installed program's folder; failing
    // both, through the system's library search. A name with a folder is loaded as it is. Throws
    // DynamicLibraryError with the loader's reason when it cannot be loaded.
    [[nodiscard]] static DynamicLibrary Load(const std::string& name);

    DynamicLibrary(DynamicLibrary&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)), keepLoaded_(other.keepLoaded_)
    {
    }
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept
    {
        if (this != &other) {
            Unload();
            handle_ = std::exchange(other.handle_, nullptr);
            keepLoaded_ = other.keepLoaded_;
        }
        return *this;
    }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary() { Unload(); }

    // The address of the exported symbol `name`, or nullptr when the library has none.
    [[nodiscard]] void* Symbol(const std::string& name) const;

    // The library stays loaded for the rest of the process, whatever becomes of this object:
    // for code that another thread may still be running.
    void KeepLoaded() { keepLoaded_ = true; }

private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    // Unloads the library unless it is to stay, and forgets it.
    void Unload();

    void* handle_ = nullptr; // the system loader's handle
    bool keepLoaded_ = false;
};

} // namespace platform
