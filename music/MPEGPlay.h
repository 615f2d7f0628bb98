#pragma once

#include "mpegdll/MpegDllExports.h"
#include "platform/Timer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {
class DynamicLibrary;
}

// Plays MP3 files through the decoder library mpegdll.so (mpegdll.dll on Windows), which it loads
// at run time. The player checks every request against its state, reports failures as
// TMPEGError, and polls the decoder's position and end flag with a timer on the main thread.
// Main thread only, except for the stream events, which run on the decoder's thread; the library
// refuses to be called from inside them, so an operation called there raises "Incorrect mode".

enum class TPlayPriority : uint8_t { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum class TOutputDevice : uint8_t { wavemapper, pcmfile };

class TMPEGError : public std::runtime_error {
public:
    TMPEGError(const std::string& message, uint8_t errorCode) : std::runtime_error(message), ErrorCode(errorCode) {}

    uint8_t ErrorCode;
};

class TMPEGPlayer {
public:
    using TOpenStreamEvent = std::function<void(bool& Nonseekable, void*& Context)>;
    using TCloseStreamEvent = std::function<void(void* Context)>;
    using TRestartStreamEvent = std::function<void(void* Context, bool& res)>;
    using TGetStreamSizeEvent = std::function<void(void* Context, int32_t& res)>;
    using TSeekStreamEvent = std::function<void(void* Context, int32_t numbytes, int32_t MoveMethod, int32_t& res)>;
    using TReadStreamEvent = std::function<void(void* Context, void* read_buffer, int32_t nNumberOfBytesToRead,
        int32_t& nNumberOfBytesRead, bool& res)>;
    using TPosUpdateEvent = std::function<void(int32_t Pos, int32_t Len)>;
    using TNotifyEvent = std::function<void(TMPEGPlayer& Sender)>;

    // `timers` makes the position timer at Init.
    explicit TMPEGPlayer(platform::TimerService& timers);
    // Frees the position timer. An open track stays open and the library stays loaded; a track
    // still playing is stopped, since the decoder would otherwise write its end into a player
    // that is gone.
    ~TMPEGPlayer();
    TMPEGPlayer(const TMPEGPlayer&) = delete;
    TMPEGPlayer& operator=(const TMPEGPlayer&) = delete;

    void Init();
    void Open();
    void Play();
    void Pause(bool Value);
    void Stop();
    void Restart();
    void Close();
    [[nodiscard]] int32_t GetPlayerMode();
    [[nodiscard]] int32_t GetCurrentPos();
    [[nodiscard]] int32_t GetLength();

    // The position timer's handler: reports the position and notices the end of the track. Its
    // failures are raised to a direct caller; the timer drops them with a line on stderr.
    virtual void TimerTick();

    // Properties. Plain fields where setting one has no further effect.
    bool Seekable{};
    bool FromStream{};
    bool UseTimer{};
    bool AutoPlay{};
    std::string PathToDLL;
    int32_t StartPos{};
    int32_t EndPos{};

    [[nodiscard]] TPlayPriority PlayerPriority() const;
    void SetPlayerPriority(TPlayPriority value);
    [[nodiscard]] int32_t TimerFreq() const;
    void SetTimerFreq(int32_t value);
    [[nodiscard]] const std::string& StreamName() const;
    void SetStreamName(const std::string& value);
    [[nodiscard]] TOutputDevice OutputDevice() const;
    void SetOutputDevice(TOutputDevice value);
    [[nodiscard]] const std::string& OutFilename() const;
    void SetOutFilename(const std::string& value);
    [[nodiscard]] int32_t PlayedXTimes() const;

    TOpenStreamEvent OnOpenStream;
    TCloseStreamEvent OnCloseStream;
    TRestartStreamEvent OnRestartStream;
    TGetStreamSizeEvent OnGetStreamSize;
    TSeekStreamEvent OnSeekStream;
    TReadStreamEvent OnReadStream;
    TPosUpdateEvent OnPosUpdate;
    TNotifyEvent OnPlayEnd;

    // The longest StreamName and OutFilename, in bytes, that the decoder takes: it is handed them
    // in buffers of 512 and 260 bytes with the terminating zero.
    static constexpr size_t MaxStreamNameLength = 511;
    static constexpr size_t MaxOutFilenameLength = 259;

private:
    // Throws "MPEG library not loaded" unless a library is loaded.
    void CheckLibrary() const;
    // Reads the library's LastError after a call and throws its message when it is above 0.
    void CheckLastError();
    // Enables the position timer, when it is in use, and reports the position at once.
    void StartPositionTimer();
    // The position timer's callback.
    void PositionTimerFired() noexcept;
    [[nodiscard]] bool EndedFlag();
    void ClearEndedFlag();

    // The stream callbacks handed to the library; `userData` is the player.
    static void OpenStreamCallback(void* userData, uint8_t* nonseekable, void** context);
    static void CloseStreamCallback(void* userData, void* context);
    static void RestartStreamCallback(void* userData, void* context, uint8_t* res);
    static void ReadStreamCallback(void* userData, void* context, void* buffer, int32_t bytesToRead,
        int32_t* bytesRead, uint8_t* res);
    static void SeekStreamCallback(void* userData, void* context, int32_t distance, int32_t moveMethod,
        int32_t* res);
    static void StreamSizeCallback(void* userData, void* context, int32_t* res);

    platform::TimerService& timers_;
    // Set while a library is loaded and bound; the library itself is never unloaded once its
    // `init` has run, since the decoder's thread may still be running its code.
    std::unique_ptr<platform::DynamicLibrary> library_;
    TMpegDllExports exports_{};
    std::unique_ptr<platform::Timer> positionTimer_;

    int32_t timerFreq_{};
    std::string streamName_;
    std::string outFilename_;
    int32_t playedXTimes_{};
    // The decoder's numbers for the output device (0 sound, 2 PCM file) and the priority.
    int32_t outputCode_{};
    int32_t priorityValue_{};
    bool opened_{};
    bool playing_{};
    bool paused_{};
    // Written by the decoder's thread when the track has played out; read and cleared here.
    uint8_t ended_{};
    int32_t trackLength_{};
    int32_t lastErrorCode_{};
};
