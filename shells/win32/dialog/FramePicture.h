#pragma once

#include <cstdint>
#include <span>

// The JPEG of the settings dialog's frame, built into the program (the build makes its source
// from dialog/DialogFrame.jpg).
[[nodiscard]] std::span<const uint8_t> DialogFramePicture();
