#pragma once

// The interface of mpegdll.so (mpegdll.dll on Windows), the MPEG audio decoder library that the
// MPEG player loads at run time and drives by these nineteen names. It plays one track at a time
// on a thread of its own.
//
// Units: positions, lengths and the start and end positions of Play are in milliseconds; an
// end position of 0 stands for the end of the track.
//
// Failures are not returned: after each call, LastError tells what went wrong with it (0 = it
// went well), in the codes below.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The Windows library exports the names that mpegdll.def lists.
#ifdef _WIN32
#define MPEGDLL_EXPORT
#else
#define MPEGDLL_EXPORT __attribute__((visibility("default")))
#endif

// The codes of LastError.
enum {
    MPEGDLL_OK = 0,
    MPEGDLL_INTERNAL_ERROR = 1,       // the decoder could not be set up or failed on its own
    MPEGDLL_INCORRECT_MODE = 2,       // the call does not fit the player's mode
    MPEGDLL_INPUT_ERROR = 3,          // the input cannot be read or is not MPEG audio
    MPEGDLL_INPUT_NOT_SEEKABLE = 4,   // a position was asked of an input that cannot seek
    MPEGDLL_OUTPUT_ERROR = 5          // no audio output could be opened or written
};

// The modes of GetPlayerMode.
enum {
    MPEGDLL_MODE_CLOSED = 0,   // no track open
    MPEGDLL_MODE_STOPPED = 1,  // a track is open and not playing (before Play, after Stop or its end)
    MPEGDLL_MODE_PAUSED = 2,
    MPEGDLL_MODE_PLAYING = 3
};

// The output devices of SetOutputDevice.
enum {
    MPEGDLL_OUTPUT_SOUND = 0,    // the desktop's sound server or the sound card
    MPEGDLL_OUTPUT_PCM_FILE = 2  // the decoded samples, raw, into the named file
};

// Stream mode: the decoder reads its input through these callbacks instead of a file. Each gets
// the user data given to Open first. A Boolean result is a byte: non-zero = true.
//   open:    sets *nonseekable (non-zero when the input cannot seek) and *context, which is
//            handed to every later callback.
//   close:   the input is no longer needed.
//   restart: back to the input's start; *res = success.
//   read:    up to `bytesToRead` bytes into `buffer`; *bytesRead = how many; *res = success
//            (0 bytes with success = the end of the input).
//   seek:    moves by `distance` from the start (moveMethod 0), the current position (1) or the
//            end (2); *res = the new position from the start, or -1 on failure.
//   size:    *res = the input's size in bytes, or -1 when unknown.
// The callbacks run on the thread of the call that needs the input (Open, Close, Play, Restart,
// Seek) or on the playing thread. An export called from inside a callback does nothing and
// fails with MPEGDLL_INCORRECT_MODE (init returns 0, Play non-zero); LastError called there
// tells the outcome of the last such call on that thread.
typedef void (*MpegOpenStreamCallback)(void* userData, uint8_t* nonseekable, void** context);
typedef void (*MpegCloseStreamCallback)(void* userData, void* context);
typedef void (*MpegRestartStreamCallback)(void* userData, void* context, uint8_t* res);
typedef void (*MpegReadStreamCallback)(void* userData, void* context, void* buffer, int32_t bytesToRead,
    int32_t* bytesRead, uint8_t* res);
typedef void (*MpegSeekStreamCallback)(void* userData, void* context, int32_t distance, int32_t moveMethod,
    int32_t* res);
typedef void (*MpegStreamSizeCallback)(void* userData, void* context, int32_t* res);

// Non-zero when the decoder is ready.
MPEGDLL_EXPORT uint8_t init(void);
// Stops and closes whatever plays; init may be called again afterwards.
MPEGDLL_EXPORT void deinit(void);

// Opens a track: the file `fileName` when `fromStream` is 0 (the callbacks and user data are then
// ignored and may be null), else the stream that the callbacks read. A track still open is closed
// first. Only a regular file opens: a pipe, a device or a folder fails with MPEGDLL_INPUT_ERROR
// at once, as does a stream without all six callbacks. On Windows the name is in the system's
// code page, as the C library's narrow file names are. A track that does not record its length
// is read through once here when its input can seek, so that lengths and seeks are exact.
MPEGDLL_EXPORT void Open(const char* fileName, int32_t fromStream, MpegOpenStreamCallback openStream,
    MpegCloseStreamCallback closeStream, MpegRestartStreamCallback restartStream,
    MpegReadStreamCallback readStream, MpegSeekStreamCallback seekStream, MpegStreamSizeCallback streamSize,
    void* userData);
// 0 pauses, 1 resumes.
MPEGDLL_EXPORT void Pause(int32_t resume);
MPEGDLL_EXPORT void Stop(void);
// Plays the open track again from its start position.
MPEGDLL_EXPORT void Restart(void);
// A Windows thread priority level (-15, -2, -1, 0, 1, 2, 15) for the playing thread.
MPEGDLL_EXPORT void SetPriority(int32_t priority);
// `device` is one of MPEGDLL_OUTPUT_*; `outFileName` names the file of MPEGDLL_OUTPUT_PCM_FILE.
MPEGDLL_EXPORT void SetOutputDevice(int32_t device, const char* outFileName);
// Starts playing the open track from `startPos` to `endPos` and returns 0 once it plays. When
// the track has played out, the library writes a non-zero byte to *ended.
MPEGDLL_EXPORT int32_t Play(int32_t startPos, int32_t endPos, uint8_t* ended);
MPEGDLL_EXPORT void Close(void);
// The open track's sampling rate in Hz, bit rate in kbit/s and MPEG layer (1..3); 0 when none.
MPEGDLL_EXPORT int32_t GetFrequency(void);
MPEGDLL_EXPORT int32_t GetBitrate(void);
MPEGDLL_EXPORT int32_t GetLayer(void);
MPEGDLL_EXPORT int32_t GetPlayerMode(void);
MPEGDLL_EXPORT int32_t GetCurrentPos(void);
MPEGDLL_EXPORT int32_t GetLength(void);
// Back to MPEGDLL_MODE_STOPPED after a track has played out.
MPEGDLL_EXPORT void ResetPlayerMode(void);
// Moves the playing position to `position`.
MPEGDLL_EXPORT void Seek(int32_t position);
MPEGDLL_EXPORT int32_t LastError(void);

#ifdef __cplusplus
}
#endif
