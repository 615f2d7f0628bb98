#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

// A picture file open for reading through the C library, as the decoders' file interfaces take
// it; closed when it goes.
struct TPictureFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TPictureFile = std::unique_ptr<std::FILE, TPictureFileCloser>;

// Opens `path` for reading in binary. Windows spells file names in wide characters: a name
// narrowed to the system's code page could lose letters and open no file, or another one.
// Throws platform::TPictureError naming the file when it cannot be opened.
[[nodiscard]] TPictureFile OpenPictureFile(const std::filesystem::path& path);
