#pragma once

#include "settings/SaverSetting.h"
#include "tools/ToolServices.h"

#include <stdexcept>
#include <string>

// What a new show may list: the pictures and the music that the saver takes, each as the entry
// of a list section that the saver's reader gives back unchanged. The rules are the saver's own:
// a picture folder brings in what the saver's folder expansion lists, and a picture counts when
// the saver's readers read it.

// A show that cannot be made as asked. The message is one line for the user: what is wrong with
// which file or name.
class TShowRefusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pictures a [Pictures] entry stands for, as the saver lists them: a file, or the pictures
// of a folder entry (which ends in "/").
struct TPictureEntry {
    std::string entry;
    TStringList pictures;
};

// The [Pictures] entry for a folder or file named on the command line: its absolute path, a
// folder's ending in "/". Throws TShowRefusal when it is neither, or when the saver would show
// none of it: a file its readers cannot read, or a folder that holds no such picture.
[[nodiscard]] TPictureEntry PictureEntry(const std::string& given, TToolServices& services);

// The [Music] entries for a folder or file named on the command line, absolute: the file, or the
// tracks of the folder in the order the saver lists files (the saver plays no folder itself).
// A track counts when the desktop knows its content as sound, which is what the saver's players
// play. Throws TShowRefusal for a file that is no track, or a folder that holds none.
[[nodiscard]] TStringList MusicEntries(const std::string& given, TToolServices& services);

// The key that writes `entry` into a list section: every "=" as "**". Throws TShowRefusal when
// the saver's reader would not give the entry back exactly (a name with a line break, or "*"
// next to an "=", or blanks at its end).
[[nodiscard]] std::string ListKey(const std::string& entry);
