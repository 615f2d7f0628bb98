#include "music/MPEGPlay.h"

#include "platform/DynamicLibrary.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <iostream>
#include <string>
#include <utility>

namespace {

#ifdef _WIN32
constexpr const char* LibraryFileName = "mpegdll.dll";
#else
constexpr const char* LibraryFileName = "mpegdll.so";
#endif

// The texts of the decoder's LastError codes.
constexpr std::array<const char*, 6> MPEGErrorMessages{
    "MPEG library not loaded",
    "Internal decoder error",
    "Incorrect mode",
    "Input stream error",
    "Input stream is non-seekable",
    "Output device failure",
};

constexpr int32_t IncorrectMode = 2;
constexpr int32_t InputStreamError = 3;
constexpr int32_t OutputDeviceFailure = 5;
constexpr uint8_t NonSpecifiedStream = 254;

// Output device numbers of the decoder.
constexpr int32_t WaveMapperOutput = 0;
constexpr int32_t PcmFileOutput = 2;

// The decoder takes thread priorities as Windows numbers them, indexed here by TPlayPriority.
constexpr std::array<int32_t, 7> PriorityValues{-15, -2, -1, 0, 1, 2, 15};

TMPEGError DecoderError(int32_t code)
{
    const auto errorCode = static_cast<uint8_t>(code & 0xFF);
    if (code >= 0 && static_cast<size_t>(code) < MPEGErrorMessages.size())
        return TMPEGError(MPEGErrorMessages[static_cast<size_t>(code)], errorCode);
    return TMPEGError("Unknown MPEG library error " + std::to_string(code), errorCode);
}

TMPEGPlayer& PlayerOf(void* userData) { return *static_cast<TMPEGPlayer*>(userData); }

} // namespace

TMPEGPlayer::TMPEGPlayer(platform::TimerService& timers) : timers_(timers) {}

// The decoder keeps the address of the end flag while a track plays and writes it from its own
// thread when the track has played out, so a track still playing is stopped first: the flag
// would be gone by then. The track stays open and the library loaded.
TMPEGPlayer::~TMPEGPlayer()
{
    if (library_ != nullptr && playing_ && !EndedFlag())
        exports_.Stop();
}

void TMPEGPlayer::Init()
{
    library_.reset();
    std::string path = PathToDLL;
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    path += LibraryFileName;

    std::unique_ptr<platform::DynamicLibrary> library;
    try {
        library = std::make_unique<platform::DynamicLibrary>(platform::DynamicLibrary::Load(path));
    } catch (const platform::DynamicLibraryError&) {
        throw TMPEGError("Can't load MPEG library", 0);
    }
    TMpegDllExports exports{};
    if (!BindMpegDllExports([&](const char* name) { return library->Symbol(name); }, exports))
        throw TMPEGError(MPEGErrorMessages[0], 0);

    // From its `init` on, the library may run threads of its own: it stays loaded even when
    // `init` fails, and only the handle is dropped.
    library->KeepLoaded();
    exports_ = exports;
    if (exports_.init() == 0) {
        lastErrorCode_ = exports_.LastError();
        throw DecoderError(lastErrorCode_);
    }
    library_ = std::move(library);

    positionTimer_ = timers_.CreateTimer();
    positionTimer_->SetEnabled(false);
    positionTimer_->SetInterval(UseTimer ? static_cast<uint32_t>(std::max(timerFreq_, 0)) : 0);
    positionTimer_->OnTimer = [this] { PositionTimerFired(); };
    trackLength_ = 0;
}

void TMPEGPlayer::CheckLibrary() const
{
    if (library_ == nullptr)
        throw TMPEGError(MPEGErrorMessages[0], 0);
}

void TMPEGPlayer::CheckLastError()
{
    lastErrorCode_ = exports_.LastError();
    if (lastErrorCode_ > 0)
        throw DecoderError(lastErrorCode_);
}

void TMPEGPlayer::Open()
{
    CheckLibrary();
    if (opened_)
        Close();
    opened_ = false;

    if (FromStream) {
        exports_.Open(nullptr, 1, &OpenStreamCallback, &CloseStreamCallback, &RestartStreamCallback,
            &ReadStreamCallback, &SeekStreamCallback, &StreamSizeCallback, this);
    } else {
        if (streamName_.empty())
            throw TMPEGError("Can't play non-specified stream", NonSpecifiedStream);
        // Cut short, the name would open some other file.
        if (streamName_.size() > MaxStreamNameLength)
            throw DecoderError(InputStreamError);
        exports_.Open(streamName_.c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    CheckLastError();

    opened_ = true;
    playedXTimes_ = 1;
    trackLength_ = GetLength();
    if (AutoPlay)
        Play();
}

void TMPEGPlayer::Play()
{
    CheckLibrary();
    if (paused_) {
        Pause(false);
        return;
    }
    if (playing_)
        return;
    if (!opened_) {
        Open();
        // With AutoPlay the track already plays: restarting it at once would only start it twice.
        if (playing_)
            return;
    }
    if (playedXTimes_ > 1) {
        Restart();
        return;
    }

    exports_.SetPriority(priorityValue_);
    CheckLastError();
    // Cut short, the name would write some other file.
    if (outFilename_.size() > MaxOutFilenameLength)
        throw DecoderError(OutputDeviceFailure);
    exports_.SetOutputDevice(outputCode_, outFilename_.c_str());
    CheckLastError();
    const int32_t result = exports_.Play(StartPos, EndPos, &ended_);
    lastErrorCode_ = exports_.LastError();
    // A refusal without an error code is reported with the text of code 0.
    if (lastErrorCode_ > 0 || result != 0)
        throw DecoderError(lastErrorCode_);

    playing_ = true;
    ++playedXTimes_;
    StartPositionTimer();
}

void TMPEGPlayer::Restart()
{
    CheckLibrary();
    if (!opened_)
        throw DecoderError(IncorrectMode);
    ClearEndedFlag();
    exports_.Restart();
    CheckLastError();
    playing_ = true;
    ++playedXTimes_;
    StartPositionTimer();
}

void TMPEGPlayer::Pause(bool Value)
{
    CheckLibrary();
    if (!playing_ || EndedFlag()) {
        paused_ = false;
        // Only a request to pause is an error; one to resume has nothing to do.
        if (Value)
            throw DecoderError(IncorrectMode);
        return;
    }
    exports_.Pause(Value ? 0 : 1);
    CheckLastError();
    paused_ = Value;
}

void TMPEGPlayer::Stop()
{
    if (!playing_ || EndedFlag())
        throw DecoderError(IncorrectMode);
    CheckLibrary();
    exports_.Stop();
    CheckLastError();
    // The track stays open, so the next Play goes through Restart.
    playing_ = false;
    paused_ = false;
}

void TMPEGPlayer::Close()
{
    CheckLibrary();
    opened_ = false;
    paused_ = false;
    playing_ = false;
    playedXTimes_ = 0;
    // The position timer is left running: its next tick sees no track and switches it off.
    exports_.Close();
    CheckLastError();
}

int32_t TMPEGPlayer::GetPlayerMode()
{
    CheckLibrary();
    const int32_t mode = exports_.GetPlayerMode();
    CheckLastError();
    return mode;
}

int32_t TMPEGPlayer::GetCurrentPos()
{
    CheckLibrary();
    const int32_t position = exports_.GetCurrentPos();
    CheckLastError();
    return position;
}

int32_t TMPEGPlayer::GetLength()
{
    CheckLibrary();
    const int32_t length = exports_.GetLength();
    CheckLastError();
    return length;
}

void TMPEGPlayer::StartPositionTimer()
{
    if (!UseTimer || positionTimer_->Interval() == 0)
        return;
    positionTimer_->SetEnabled(true);
    TimerTick();
}

void TMPEGPlayer::TimerTick()
{
    if (!opened_ || !playing_) {
        if (positionTimer_ != nullptr)
            positionTimer_->SetEnabled(false);
        return;
    }
    int32_t position = GetCurrentPos();
    if (position > trackLength_)
        position = 0;
    if (OnPosUpdate)
        OnPosUpdate(position, trackLength_);
    if (EndedFlag()) {
        positionTimer_->SetEnabled(false);
        playing_ = false;
        // Without a handler the flag stays set until the next Restart.
        if (OnPlayEnd) {
            ClearEndedFlag();
            OnPlayEnd(*this);
        }
    }
}

void TMPEGPlayer::PositionTimerFired() noexcept
{
    // A failure must not leave through the event loop. The tick is dropped with a line on stderr
    // and the timer keeps running, so the next tick tries again; the music goes on as it can.
    try {
        TimerTick();
    } catch (const std::exception& error) {
        std::cerr << "imagesaver: music: " << error.what() << '\n';
    }
}

// The decoder's thread writes the end flag without a lock: it is read and cleared atomically
// here, so that neither side can see a torn or stale value.
bool TMPEGPlayer::EndedFlag() { return std::atomic_ref(ended_).load() != 0; }

void TMPEGPlayer::ClearEndedFlag() { std::atomic_ref(ended_).store(0); }

TPlayPriority TMPEGPlayer::PlayerPriority() const
{
    const auto found = std::find(PriorityValues.begin(), PriorityValues.end(), priorityValue_);
    return found == PriorityValues.end() ? TPlayPriority::Normal
                                         : static_cast<TPlayPriority>(found - PriorityValues.begin());
}

void TMPEGPlayer::SetPlayerPriority(TPlayPriority value)
{
    priorityValue_ = PriorityValues[static_cast<size_t>(value)];
    if (library_ == nullptr)
        return;
    exports_.SetPriority(priorityValue_);
    CheckLastError();
}

int32_t TMPEGPlayer::TimerFreq() const { return timerFreq_; }

void TMPEGPlayer::SetTimerFreq(int32_t value)
{
    timerFreq_ = value;
    if (value == 0)
        UseTimer = false;
}

const std::string& TMPEGPlayer::StreamName() const { return streamName_; }

void TMPEGPlayer::SetStreamName(const std::string& value)
{
    streamName_ = value;
    if (opened_)
        Close();
}

TOutputDevice TMPEGPlayer::OutputDevice() const
{
    return outputCode_ == PcmFileOutput ? TOutputDevice::pcmfile : TOutputDevice::wavemapper;
}

// The file must be named first: a PCM file without a name falls back to the sound output.
void TMPEGPlayer::SetOutputDevice(TOutputDevice value)
{
    outputCode_ = value == TOutputDevice::pcmfile && !outFilename_.empty() ? PcmFileOutput : WaveMapperOutput;
}

const std::string& TMPEGPlayer::OutFilename() const { return outFilename_; }

void TMPEGPlayer::SetOutFilename(const std::string& value) { outFilename_ = value; }

int32_t TMPEGPlayer::PlayedXTimes() const { return playedXTimes_; }

void TMPEGPlayer::OpenStreamCallback(void* userData, uint8_t* nonseekable, void** context)
{
    TMPEGPlayer& player = PlayerOf(userData);
    if (!player.OnOpenStream) {
        *context = nullptr;
        return;
    }
    bool isNonseekable = *nonseekable != 0;
    player.OnOpenStream(isNonseekable, *context);
    *nonseekable = isNonseekable ? 1 : 0;
}

void TMPEGPlayer::CloseStreamCallback(void* userData, void* context)
{
    TMPEGPlayer& player = PlayerOf(userData);
    if (player.OnCloseStream)
        player.OnCloseStream(context);
}

void TMPEGPlayer::RestartStreamCallback(void* userData, void* context, uint8_t* res)
{
    TMPEGPlayer& player = PlayerOf(userData);
    bool restarted = false;
    if (player.OnRestartStream)
        player.OnRestartStream(context, restarted);
    *res = restarted ? 1 : 0;
}

void TMPEGPlayer::ReadStreamCallback(void* userData, void* context, void* buffer, int32_t bytesToRead,
    int32_t* bytesRead, uint8_t* res)
{
    TMPEGPlayer& player = PlayerOf(userData);
    bool read = false;
    if (player.OnReadStream)
        player.OnReadStream(context, buffer, bytesToRead, *bytesRead, read);
    *res = read ? 1 : 0;
}

void TMPEGPlayer::SeekStreamCallback(void* userData, void* context, int32_t distance, int32_t moveMethod,
    int32_t* res)
{
    TMPEGPlayer& player = PlayerOf(userData);
    *res = -1;
    if (player.OnSeekStream)
        player.OnSeekStream(context, distance, moveMethod, *res);
}

void TMPEGPlayer::StreamSizeCallback(void* userData, void* context, int32_t* res)
{
    TMPEGPlayer& player = PlayerOf(userData);
    *res = -1;
    if (player.OnGetStreamSize)
        player.OnGetStreamSize(context, *res);
}
