#pragma once

#include <span>
#include <string>

// imagesaver-tool sheet --progress P --out SHEET.png [--size WxH]
// Draws every style 1 to 127 at Progress P on one labelled grid, each cell a WxH frame (160x120
// unless given) between two built-in contrasting pictures. Styles without built-in drawing are
// left blank. Returns 0, 1 when the sheet cannot be written, 2 with the usage on bad arguments.
int RunSheetCommand(std::span<const std::string> args);
