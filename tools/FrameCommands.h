#pragma once

#include <span>
#include <string>

// imagesaver-tool frame --style N --progress P [--step S] [--seed K] --old OLD --new NEW --out OUT
// Draws the one transition frame at Progress P from two pictures of the same size (BMP or PNG)
// and writes it to OUT (a 24-bit BMP for .bmp, a PNG for .png). The same seed gives the same
// frame. Returns 0, 1 on a failure to read or write, 2 with the usage on bad arguments.
int RunFrameCommand(std::span<const std::string> args);

// imagesaver-tool sheet --progress P --out SHEET.png [--size WxH]
// Draws every style 1 to 127 at Progress P on one labelled grid, each cell a WxH frame (160x120
// unless given) between two built-in contrasting pictures. Styles without built-in drawing are
// left blank. Returns as RunFrameCommand does.
int RunSheetCommand(std::span<const std::string> args);
