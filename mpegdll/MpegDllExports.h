#pragma once

#include "mpegdll/mpegdll.h"

#include <type_traits>

// The nineteen exports of mpegdll.so as a program that loads it at run time holds them: function
// pointers typed after their declarations, so that a caller cannot drift from the library.
struct TMpegDllExports {
    decltype(&::init) init;
    decltype(&::deinit) deinit;
    decltype(&::Open) Open;
    decltype(&::Pause) Pause;
    decltype(&::Restart) Restart;
    decltype(&::Stop) Stop;
    decltype(&::SetPriority) SetPriority;
    decltype(&::SetOutputDevice) SetOutputDevice;
    decltype(&::Play) Play;
    decltype(&::Close) Close;
    decltype(&::GetFrequency) GetFrequency;
    decltype(&::GetBitrate) GetBitrate;
    decltype(&::GetLayer) GetLayer;
    decltype(&::GetPlayerMode) GetPlayerMode;
    decltype(&::GetCurrentPos) GetCurrentPos;
    decltype(&::GetLength) GetLength;
    decltype(&::ResetPlayerMode) ResetPlayerMode;
    decltype(&::Seek) Seek;
    decltype(&::LastError) LastError;
};

// Binds every export by its name through `lookup`, which gives the address of a name or nullptr.
// False when one is missing; the others are bound all the same.
template <typename Lookup>
[[nodiscard]] bool BindMpegDllExports(Lookup&& lookup, TMpegDllExports& exports)
{
    bool complete = true;
    const auto bind = [&](const char* name, auto& address) {
        address = reinterpret_cast<std::remove_reference_t<decltype(address)>>(lookup(name));
        complete = complete && address != nullptr;
    };
    bind("init", exports.init);
    bind("deinit", exports.deinit);
    bind("Open", exports.Open);
    bind("Pause", exports.Pause);
    bind("Restart", exports.Restart);
    bind("Stop", exports.Stop);
    bind("SetPriority", exports.SetPriority);
    bind("SetOutputDevice", exports.SetOutputDevice);
    bind("Play", exports.Play);
    bind("Close", exports.Close);
    bind("GetFrequency", exports.GetFrequency);
    bind("GetBitrate", exports.GetBitrate);
    bind("GetLayer", exports.GetLayer);
    bind("GetPlayerMode", exports.GetPlayerMode);
    bind("GetCurrentPos", exports.GetCurrentPos);
    bind("GetLength", exports.GetLength);
    bind("ResetPlayerMode", exports.ResetPlayerMode);
    bind("Seek", exports.Seek);
    bind("LastError", exports.LastError);
    return complete;
}
