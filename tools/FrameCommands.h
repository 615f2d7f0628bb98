#pragma once

#include "platform/gfx/Bitmap.h"
#include "tools/ToolServices.h"

#include <span>
#include <string>

// imagesaver-tool frame --style N --progress P [--step S] [--seed K] --old OLD --new NEW --out OUT
// Draws the one transition frame at Progress P from two pictures of the same size (BMP or PNG)
// and writes it to OUT (a 24-bit BMP for .bmp, a PNG for .png). The same seed gives the same
// frame. Returns 0, 1 on a failure to read or write, 2 with the usage on bad arguments.
int RunFrameCommand(std::span<const std::string> args, TToolServices& services);

// One frame as the show component draws it: the old picture laid down, then the style's work.
[[nodiscard]] gfx::Bitmap DrawOneFrame(int style, int progress, int step, const gfx::Bitmap& oldFrame,
                                       const gfx::Bitmap& newFrame);
