#pragma once

#include "platform/gfx/Bitmap.h"
#include "tools/ToolServices.h"

#include <optional>
#include <string>

// Picture files for the authors' tool. Reading takes any BMP or PNG the system reads; writing picks
// the format by the file's extension: ".bmp" writes a 24-bit Windows bitmap, ".png" a PNG through
// the system. Failures throw std::runtime_error with a message that names the file.

[[nodiscard]] gfx::Bitmap ReadImageFile(TToolServices& services, const std::string& path);
void WriteImageFile(TToolServices& services, const std::string& path, const gfx::Bitmap& bitmap);

// The tool opens only regular files and links to them: opening a FIFO waits for a writer for
// good, and a device may never end. Returns why `path` is not one (it is missing, cannot be
// reached, or is a file of another kind), or nothing when it is one.
[[nodiscard]] std::optional<std::string> WhyNotARegularFile(const std::string& path);
