// The C face of the library: the nineteen exports of mpegdll.h over one MpegPlayer. Every export
// runs under one library-wide lock and records its outcome for LastError; no exception leaves
// the library. A call from inside a stream callback takes no lock: it is refused at once, and its
// outcome is kept for that thread alone.

#include "mpegdll/mpegdll.h"

#include "mpegdll/Failure.h"
#include "mpegdll/MpegPlayer.h"
#include "mpegdll/StreamInput.h"

#include <mutex>
#include <optional>

using mpegdll::Failure;
using mpegdll::InsideStreamCallback;
using mpegdll::MpegPlayer;

namespace {

struct Library {
    std::mutex mutex;
    std::optional<MpegPlayer> player; // from init to deinit
    int32_t lastError = MPEGDLL_OK;
};

// Destroyed when the process exits or the library is unloaded; the player's destructor then
// stops a track still playing, so that its thread does not run on into unloaded code.
Library& TheLibrary()
{
    static Library library;
    return library;
}

// What LastError answers inside a stream callback: the outcome of the last call made from one on
// this thread.
thread_local int32_t callbackLastError = MPEGDLL_OK;

// True, and the call's outcome recorded, when the calling thread is inside a stream callback.
bool RefusedInsideCallback()
{
    if (!InsideStreamCallback())
        return false;
    callbackLastError = MPEGDLL_INCORRECT_MODE;
    return true;
}

// Runs `request` on the player and records its outcome; `failed` is the result when it fails.
template <typename Result, typename Request>
Result Run(Result failed, Request request)
{
    if (RefusedInsideCallback())
        return failed;
    Library& library = TheLibrary();
    const std::lock_guard lock(library.mutex);
    try {
        if (!library.player)
            throw Failure(MPEGDLL_INCORRECT_MODE, "the library is not initialised");
        const Result result = request(*library.player);
        library.lastError = MPEGDLL_OK;
        return result;
    } catch (const Failure& failure) {
        library.lastError = failure.Code();
    } catch (...) {
        library.lastError = MPEGDLL_INTERNAL_ERROR;
    }
    return failed;
}

template <typename Request>
void Run(Request request)
{
    Run(0, [&request](MpegPlayer& player) {
        request(player);
        return 0;
    });
}

} // namespace

extern "C" {

uint8_t init(void)
{
    if (RefusedInsideCallback())
        return 0;
    Library& library = TheLibrary();
    const std::lock_guard lock(library.mutex);
    try {
        if (!library.player)
            library.player.emplace();
        library.lastError = MPEGDLL_OK;
        return 1;
    } catch (...) {
        library.lastError = MPEGDLL_INTERNAL_ERROR;
        return 0;
    }
}

void deinit(void)
{
    if (RefusedInsideCallback())
        return;
    Library& library = TheLibrary();
    const std::lock_guard lock(library.mutex);
    library.player.reset();
    library.lastError = MPEGDLL_OK;
}

void Open(const char* fileName, int32_t fromStream, MpegOpenStreamCallback openStream,
    MpegCloseStreamCallback closeStream, MpegRestartStreamCallback restartStream, MpegReadStreamCallback readStream,
    MpegSeekStreamCallback seekStream, MpegStreamSizeCallback streamSize, void* userData)
{
    Run([&](MpegPlayer& player) {
        if (fromStream != 0)
            player.OpenStream(
                {openStream, closeStream, restartStream, readStream, seekStream, streamSize, userData});
        else if (fileName == nullptr)
            throw Failure(MPEGDLL_INPUT_ERROR, "no file named");
        else
            player.OpenFile(fileName);
    });
}

void Pause(int32_t resume)
{
    Run([resume](MpegPlayer& player) { player.Pause(resume != 0); });
}

void Stop(void)
{
    Run([](MpegPlayer& player) { player.Stop(); });
}

void Restart(void)
{
    Run([](MpegPlayer& player) { player.Restart(); });
}

void SetPriority(int32_t priority)
{
    Run([priority](MpegPlayer& player) { player.SetPriority(priority); });
}

void SetOutputDevice(int32_t device, const char* outFileName)
{
    Run([&](MpegPlayer& player) { player.SetOutput(device, outFileName); });
}

int32_t Play(int32_t startPos, int32_t endPos, uint8_t* ended)
{
    return Run(1, [&](MpegPlayer& player) {
        player.Play(startPos, endPos, ended);
        return 0;
    });
}

void Close(void)
{
    Run([](MpegPlayer& player) { player.Close(); });
}

int32_t GetFrequency(void)
{
    return Run(0, [](MpegPlayer& player) { return player.Frequency(); });
}

int32_t GetBitrate(void)
{
    return Run(0, [](MpegPlayer& player) { return player.Bitrate(); });
}

int32_t GetLayer(void)
{
    return Run(0, [](MpegPlayer& player) { return player.Layer(); });
}

int32_t GetPlayerMode(void)
{
    return Run(int32_t{MPEGDLL_MODE_CLOSED}, [](MpegPlayer& player) { return player.Mode(); });
}

int32_t GetCurrentPos(void)
{
    return Run(0, [](MpegPlayer& player) { return player.PositionMs(); });
}

int32_t GetLength(void)
{
    return Run(0, [](MpegPlayer& player) { return player.LengthMs(); });
}

void ResetPlayerMode(void)
{
    Run([](MpegPlayer& player) { player.ResetMode(); });
}

void Seek(int32_t position)
{
    Run([position](MpegPlayer& player) { player.Seek(position); });
}

int32_t LastError(void)
{
    if (InsideStreamCallback())
        return callbackLastError;
    Library& library = TheLibrary();
    const std::lock_guard lock(library.mutex);
    return library.lastError;
}

} // extern "C"
