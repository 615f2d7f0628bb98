#pragma once

#include "mpegdll/mpegdll.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A stand-in for the decoder library that plays nothing: the tests script what it answers and
// read back the calls it received. It is built as mpegdll.so in a folder of its own (and once
// more without the Seek export, in another folder); a test loads the same file to reach this
// state through FakeMpegDllState.
struct FakeMpegDll {
    uint8_t initResult = 1;
    // LastError's code after a call of the export named (the code of the last call counts).
    std::map<std::string, int32_t> errorAfter;
    int32_t playResult = 0;
    // Play and Restart write the end flag at once, as for a track that has played out already.
    bool endOnPlay = false;
    int32_t mode = 0;
    int32_t length = 0;
    int32_t position = 0;

    // Every call but LastError, as its name followed by its arguments, separated by spaces.
    std::vector<std::string> calls;
    // The end flag's address that Play received, and what stream-mode Open received.
    uint8_t* ended = nullptr;
    MpegOpenStreamCallback openStream = nullptr;
    MpegCloseStreamCallback closeStream = nullptr;
    MpegRestartStreamCallback restartStream = nullptr;
    MpegReadStreamCallback readStream = nullptr;
    MpegSeekStreamCallback seekStream = nullptr;
    MpegStreamSizeCallback streamSize = nullptr;
    void* userData = nullptr;

    // The name of the last call, for LastError.
    std::string lastCall;
};

using FakeMpegDllStateFunction = FakeMpegDll* (*)();
