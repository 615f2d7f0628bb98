#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Why a library could not be loaded, in the system loader's words.
class DynamicLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A shared library loaded at run time. Destroying it unloads the library unless KeepLoaded was
// called first.
class DynamicLibrary {
public:
    // Loads `name`. A bare name (no "/") is looked for first in the folder of the real program
    // file, links resolved, so that a show folder holding a link to the program still finds the
    // program's own libraries: beside it in the build folder, then in the private library folder
    // that lies at a fixed place from an installed program's folder; failing both, through the
    // system's library search. A name with a folder is loaded as it is. Throws
    // DynamicLibraryError with the loader's reason when it cannot be loaded.
    [[nodiscard]] static DynamicLibrary Load(const std::string& name);

    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The address of the exported symbol `name`, or nullptr when the library has none.
    [[nodiscard]] void* Symbol(const std::string& name) const;

    // The library stays loaded for the rest of the process, whatever becomes of this object:
    // for code that another thread may still be running.
    void KeepLoaded() { keepLoaded_ = true; }

private:
    explicit DynamicLibrary(void* handle) : handle_(handle) {}
    void Unload();

    void* handle_ = nullptr;
    bool keepLoaded_ = false;
};

} // namespace platform
