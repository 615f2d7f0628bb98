#pragma once

#include "mpegdll/AudioOutput.h"
#include "mpegdll/MpegDecoder.h"
#include "mpegdll/MpegInput.h"
#include "mpegdll/StreamInput.h"

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace mpegdll {

// Plays one track at a time on a thread of its own, named "mpegdll-play": in real time on any
// sound sink, into a PCM file as fast as it decodes. The modes are those of GetPlayerMode:
// closed, stopped (open and not playing: before Play, after Stop or after the end), playing,
// paused. Requests come from one thread at a time; a request that does not fit the mode throws
// Failure(MPEGDLL_INCORRECT_MODE), other failures throw their own codes. Positions and lengths
// are in milliseconds.
//
// Stopping drops what the sound device still holds, and never waits on the device for longer
// than a short bound: a playing thread that a stalled sound server holds inside a write is told
// to stop and left to end by itself, or with the process. It shares with the player only a
// control block that it keeps alive, and touches nothing of the player's once told to stop.
class MpegPlayer {
public:
    MpegPlayer();
    // Stops playing and closes the track; a playing thread stuck in the device is left behind.
    ~MpegPlayer();
    MpegPlayer(const MpegPlayer&) = delete;
    MpegPlayer& operator=(const MpegPlayer&) = delete;

    // Both close a track still open first.
    void OpenFile(const std::string& fileName);
    void OpenStream(const StreamCallbacks& callbacks);
    void Close();

    // Taken up by the next Play or Restart.
    void SetOutput(int32_t device, const char* fileName);
    // A Windows thread priority level, -15 (idle) to 15 (time critical), for the playing thread.
    void SetPriority(int32_t windowsLevel);

    // Starts playing from `startMs` to `endMs` (0: to the end). When the track has played out,
    // the playing thread writes 1 to *ended (unless it is null); it writes nothing after a stop.
    void Play(int32_t startMs, int32_t endMs, uint8_t* ended);
    // Plays again from the start position of the last Play.
    void Restart();
    void Pause(bool resume);
    void Stop();
    void Seek(int32_t positionMs);
    // Accepted once a track has played out; it is stopped already.
    void ResetMode();

    [[nodiscard]] int32_t Mode();
    [[nodiscard]] int32_t Frequency();
    [[nodiscard]] int32_t Bitrate();
    [[nodiscard]] int32_t Layer();
    [[nodiscard]] int32_t PositionMs();
    [[nodiscard]] int32_t LengthMs();

private:
    struct Control;
    class PlayingThread;

    void Adopt(std::unique_ptr<MpegInput> input, std::unique_ptr<MpegDecoder> decoder);
    void CloseTrack();
    void RequireOpen();
    template <typename Read>
    int32_t Query(Read read);
    void MoveToStart();
    void StartPlaying();
    void StopPlaying();

    // Used by the requesting thread, and by the playing thread under the control block's lock
    // while it has not been told to stop (the decoder).
    std::unique_ptr<MpegInput> input_;
    std::unique_ptr<MpegDecoder> decoder_;
    OutputTarget target_;
    int64_t startMs_ = 0;
    int64_t endMs_ = 0;
    uint8_t* ended_ = nullptr;
    bool played_ = false; // Play has been called since the track was opened
    std::thread thread_;
    uint64_t threadRun_ = 0; // the number of the run on thread_
    std::shared_ptr<Control> control_;
};

} // namespace mpegdll
