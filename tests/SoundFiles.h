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

// A VBR MP3 without the Xing frame that records its length, as some encoders write them:
// `noiseSeconds` of loud noise, which takes a high bit rate, then `toneSeconds` of a quiet tone,
// which takes a low one. A length guessed from the first frame's bit rate is far too short.
inline std::string MakeVbrFileWithoutLength(const std::filesystem::path& folder, const std::string& name,
                                            double noiseSeconds, double toneSeconds)
{
    const std::filesystem::path file = folder / name;
    const auto part = [&](const std::string& suffix) { return "'" + (folder / (name + suffix)).string() + "'"; };
    const std::string sox = "sox -q -n -r 44100 -c 2 ";
    const std::string command =
        sox + part(".noise.wav") + " synth " + std::to_string(noiseSeconds) + " whitenoise vol 0.5 && " + sox +
        part(".tone.wav") + " synth " + std::to_string(toneSeconds) + " sine 440 vol 0.05 && sox " +
        part(".noise.wav") + " " + part(".tone.wav") + " " + part(".wav") + " && lame --quiet --vbr-new -t " +
        part(".wav") + " '" + file.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("cannot make the sound file " + file.string() + " (sox and lame installed?)");
    return file.string();
}
