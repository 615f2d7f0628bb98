#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

// A short sine tone made at test time with sox, in the format the file name's extension names
// (".wav", ".ogg", ".flac"); ".mp3" goes through lame, which sox cannot write. Returns the path.
inline std::string MakeToneFile(const std::filesystem::path& folder, const std::string& name, double seconds)
{
    const std::filesystem::path file = folder / name;
    const std::string tone = "sox -q -n -r 44100 -c 2 ";
    const std::string synth = " synth " + std::to_string(seconds) + " sine 440 vol 0.2";
    std::string command;
    if (file.extension() == ".mp3") {
        const std::string wave = (folder / (name + ".wav")).string();
        command = tone + "'" + wave + "'" + synth + " && lame --quiet '" + wave + "' '" + file.string() + "'";
    } else {
        command = tone + "'" + file.string() + "'" + synth;
    }
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot make the sound file " + file.string() + " (sox and lame installed?)");
    return file.string();
}
