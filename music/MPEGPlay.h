#pragma once

#include "mpegdll/mpegdll.h"
#include "platform/Timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {
class DynamicLibrary;
}

// Plays MP3 files through the decoder library mpegdll.so, which it loads at run time. The player
// checks every request against its state, reports failures as TMPEGError, and polls the
// decoder's position and end flag with a timer on the main thread. Main thread only, except for
// the stream events, which run on the decoder's thread.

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
    // Frees the position timer only: an open track stays open and the library stays loaded.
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

    // The position timer's handler: reports the position and notices the end of the track.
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

    // The state and the library's exports are private; the implementation declares them here.
private:
    // (filled in with the implementation)
};
