#pragma once

#include "mpegdll/AudioOutput.h"
#include "mpegdll/MpegDecoder.h"
#include "mpegdll/MpegInput.h"
#include "mpegdll/StreamInput.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <sys/types.h>
#include <thread>

namespace mpegdll {

// Plays one track at a time on a thread of its own, named "mpegdll-play": in real time on any
// sound sink, into a PCM file as fast as it decodes. The modes are those of GetPlayerMode:
// closed, stopped (open and not playing: before Play, after Stop or after the end), playing,
// paused. Requests come from one thread at a time; a request that does not fit the mode throws
// Failure(MPEGDLL_INCORRECT_MODE), other failures throw their own codes. Positions and lengths
// are in milliseconds.
class MpegPlayer {
public:
    MpegPlayer() = default;
    // Stops playing and closes the track, so that no thread outlives the player.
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
    void Adopt(std::unique_ptr<MpegInput> input, std::unique_ptr<MpegDecoder> decoder);
    void CloseTrack();
    void RequireOpen();
    template <typename Read>
    int32_t Query(Read read);
    void MoveToStart();
    void StartPlaying();
    void StopPlaying();
    void PlayToEnd(std::unique_ptr<AudioOutput> output, AudioFormat format);
    bool PlayChunks(AudioOutput& output, AudioFormat format);
    bool WaitUntilHeard(AudioOutput& output);
    bool WaitForListener(std::unique_lock<std::mutex>& lock, AudioOutput& output, std::chrono::milliseconds lead);
    bool WaitWhilePaused(std::unique_lock<std::mutex>& lock, AudioOutput& output);
    size_t DecodeChunk(std::span<uint8_t> buffer, AudioFormat& format);

    // Used by the requesting thread only, or by the playing thread under mutex_ (the decoder)
    // and before it starts (the rest).
    std::unique_ptr<MpegInput> input_;
    std::unique_ptr<MpegDecoder> decoder_;
    OutputTarget target_;
    int64_t startMs_ = 0;
    int64_t endMs_ = 0;
    uint8_t* ended_ = nullptr;
    bool played_ = false; // Play has been called since the track was opened
    std::thread thread_;
    std::atomic<int> niceValue_ = 0;
    std::atomic<pid_t> playingThreadId_ = 0;

    // Guards the mode, the requests to the playing thread and the decoder while a thread plays.
    std::mutex mutex_;
    std::condition_variable wake_;
    int32_t mode_ = MPEGDLL_MODE_CLOSED;
    bool stopRequested_ = false;
    bool discardRequested_ = false;
};

} // namespace mpegdll
