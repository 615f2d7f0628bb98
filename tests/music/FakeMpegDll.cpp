/*
 * Implements the decoder library's C exports for the tests. Each export records its name and
 * arguments in one shared FakeMpegDll and returns whatever the test scripted there. Open also
 * keeps the stream callbacks and the user data, so a test can call them itself. FakeMpegDllState
 * hands that same object to a test that loads this library. LastError records nothing; it answers
 * for whichever export was recorded last, using errorAfter.
 */
#include "tests/music/FakeMpegDll.h"

#include <string>

namespace {

// One object for the whole loaded library; its contents persist from test to test unless a test
// resets them.
FakeMpegDll state;

// Each export except LastError and FakeMpegDllState calls this, so lastCall names the most
// recently recorded export. Empty arguments record the bare name, but arguments that merely end
// empty keep their space, as in "SetOutputDevice 0 ".
void Record(const std::string& name, const std::string& arguments = {})
{
    state.lastCall = name;
    state.calls.push_back(arguments.empty() ? name : name + " " + arguments);
}

// A null pointer is written as the text (null), so a stream-mode Open without a file name still
// gets a readable record.
std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

} // namespace

extern "C" {

MPEGDLL_EXPORT FakeMpegDll* FakeMpegDllState() { return &state; }

uint8_t init(void)
{
    Record("init");
    return state.initResult;
}

void deinit(void) { Record("deinit"); }

void Open(const char* fileName, int32_t fromStream, MpegOpenStreamCallback openStream,
    MpegCloseStreamCallback closeStream, MpegRestartStreamCallback restartStream, MpegReadStreamCallback readStream,
    MpegSeekStreamCallback seekStream, MpegStreamSizeCallback streamSize, void* userData)
{
    Record("Open", Text(fileName) + " " + std::to_string(fromStream));
    state.openStream = openStream;
    state.closeStream = closeStream;
    state.restartStream = restartStream;
    state.readStream = readStream;
    state.seekStream = seekStream;
    state.streamSize = streamSize;
    state.userData = userData;
}

void Pause(int32_t resume) { Record("Pause", std::to_string(resume)); }

void Stop(void) { Record("Stop"); }

void Restart(void)
{
    Record("Restart");
    // Writes only if an earlier Play stored the flag's address; a Restart before any Play has
    // nothing to write.
    if (state.endOnPlay && state.ended != nullptr)
        *state.ended = 1;
}

void SetPriority(int32_t priority) { Record("SetPriority", std::to_string(priority)); }

void SetOutputDevice(int32_t device, const char* outFileName)
{
    Record("SetOutputDevice", std::to_string(device) + " " + Text(outFileName));
}

int32_t Play(int32_t startPos, int32_t endPos, uint8_t* ended)
{
    Record("Play", std::to_string(startPos) + " " + std::to_string(endPos));
    // Kept so a test can set the flag itself, as the decoder's thread would at the end of the
    // track.
    state.ended = ended;
    if (state.endOnPlay)
        *ended = 1;
    return state.playResult;
}

void Close(void) { Record("Close"); }

int32_t GetFrequency(void)
{
    Record("GetFrequency");
    // Frequency, bitrate and layer are fixed at 0; of the getters, only mode, position and length
    // can be scripted.
    return 0;
}

int32_t GetBitrate(void)
{
    Record("GetBitrate");
    return 0;
}

int32_t GetLayer(void)
{
    Record("GetLayer");
    return 0;
}

int32_t GetPlayerMode(void)
{
    Record("GetPlayerMode");
    return state.mode;
}

int32_t GetCurrentPos(void)
{
    Record("GetCurrentPos");
    return state.position;
}

int32_t GetLength(void)
{
    Record("GetLength");
    return state.length;
}

void ResetPlayerMode(void) { Record("ResetPlayerMode"); }

#ifndef FAKE_MPEGDLL_WITHOUT_SEEK
// Left out when FAKE_MPEGDLL_WITHOUT_SEEK is defined, which gives a library lacking one export.
void Seek(int32_t position) { Record("Seek", std::to_string(position)); }
#endif

int32_t LastError(void)
{
    // Looked up by the name of the last recorded export. For example, errorAfter["Close"] = 1
    // makes LastError give 1 after Close, and 0 again once any other export is called.
    const auto scripted = state.errorAfter.find(state.lastCall);
    return scripted == state.errorAfter.end() ? 0 : scripted->second;
}

} // extern "C"
