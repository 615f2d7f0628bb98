#pragma once

#include "tools/ToolServices.h"

#include <span>
#include <string>

// imagesaver-tool compose --screen WxH [--fit] [--enlarge] [--pad-to-client] [--random-position]
//   [--seed K] [--color N] [--bg-image FILE --bg-mode 1|2]
//   [--caption TEXT --caption-position N [--caption-x X --caption-y Y]
//    [--font FACE] [--font-size PT] [--font-color N]] FILE... [--out OUT]
// Loads the files in order into one show component of the screen's size, composed as a
// slideshow composes them, and prints one line per file: "FILE WxH PictureRect=l,t,r,b" with the
// composed picture's size. A file that cannot be read (only regular files are opened) gets the
// line "FILE: cannot read: REASON" on stderr instead, and the others are composed all the same.
// OUT (.bmp or .png) receives the last composed picture. Colours are numbers as the settings
// file writes them (red in the low byte). Returns 0; 1 when a picture or the background image
// cannot be read or OUT cannot be written; 2 with the usage on bad arguments.
int RunComposeCommand(std::span<const std::string> args, TToolServices& services);
