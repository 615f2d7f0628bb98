#pragma once

#include "tools/ToolServices.h"

#include <filesystem>
#include <span>
#include <string>

// imagesaver-tool new NAME [--pictures DIR|FILE]... [--music DIR|FILE]... [--title TEXT]
//   [--into FOLDER] [--force]
// Makes the show NAME: the folder FOLDER/NAME (FOLDER is $XDG_DATA_HOME/imagesaver/shows unless
// given) holding NAME.002, written by the saver's own settings writer with every setting at its
// default but the title and the music switch, its picture folders and files in [Pictures] and its
// tracks in [Music]; and the link NAME to the saver. The show is made in a temporary folder beside
// it and renamed into place, so that a refusal or a failure leaves nothing behind; --force
// replaces a show of that name, never a folder that holds anything else. Then prints how to watch
// the show, change its settings and add it to XScreenSaver. Returns 0; 1 with one line on stderr
// when the show cannot be made as asked; 2 with the usage on bad arguments.
int RunNewCommand(std::span<const std::string> args, TToolServices& services);

// Where the command finds the saver and puts shows by default.
struct TNewShowPlaces {
    std::string program;                  // the installed saver the show's link names
    std::filesystem::path showsFolder;    // the default FOLDER
};

// The saver beside the running tool, and the user's shows folder.
[[nodiscard]] TNewShowPlaces InstalledPlaces();

// The command with the places given.
int RunNewCommandIn(std::span<const std::string> args, const TNewShowPlaces& places, TToolServices& services);
