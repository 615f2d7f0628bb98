#include "mpegdll/MpegPlayer.h"

#include "mpegdll/Failure.h"

#include <algorithm>
#include <limits>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace mpegdll {

namespace {

// Tests and tools find the playing thread by this name.
constexpr const char* kThreadName = "mpegdll-play";
// About 90 ms of 44.1 kHz stereo: short enough that a pause or a stop is heard at once.
constexpr size_t kChunkBytes = 16384;
// How far the sound may run ahead of what the listener has heard, a chunk aside: enough to ride
// out a busy moment of the machine, little enough that positions and the end of a track keep
// to real time on a sink that takes samples faster than it plays them.
constexpr std::chrono::milliseconds kSoundLead{100};

// Linux gives each thread its own nice value, 19 the weakest claim on the processor and -20 the
// strongest. A Windows level between the named ones counts as the named one below it.
int NiceValueFor(int32_t windowsLevel)
{
    if (windowsLevel <= -15)
        return 19;
    if (windowsLevel <= -2)
        return 10;
    if (windowsLevel == -1)
        return 5;
    if (windowsLevel == 0)
        return 0;
    if (windowsLevel == 1)
        return -5;
    if (windowsLevel < 15)
        return -10;
    return -20;
}

// Best effort: raising a thread above normal needs a privilege the caller seldom has, and
// music at normal priority still plays.
void ApplyNiceValue(pid_t thread, int niceValue)
{
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(thread), niceValue);
}

[[noreturn]] void ThrowIncorrectMode()
{
    throw Failure(MPEGDLL_INCORRECT_MODE, "the request does not fit the player's mode");
}

} // namespace

MpegPlayer::~MpegPlayer()
{
    CloseTrack();
}

void MpegPlayer::OpenFile(const std::string& fileName)
{
    CloseTrack();
    auto decoder = std::make_unique<MpegDecoder>();
    decoder->OpenFile(fileName);
    Adopt(nullptr, std::move(decoder));
}

void MpegPlayer::OpenStream(const StreamCallbacks& callbacks)
{
    CloseTrack();
    if (!callbacks.Complete())
        throw Failure(MPEGDLL_INPUT_ERROR, "a stream callback is missing");
    // Should the decoder find no audio, the input's destructor still closes the stream.
    auto input = std::make_unique<StreamInput>(callbacks);
    auto decoder = std::make_unique<MpegDecoder>();
    decoder->OpenInput(*input);
    Adopt(std::move(input), std::move(decoder));
}

void MpegPlayer::Adopt(std::unique_ptr<MpegInput> input, std::unique_ptr<MpegDecoder> decoder)
{
    input_ = std::move(input);
    decoder_ = std::move(decoder);
    played_ = false;
    const std::lock_guard lock(mutex_);
    mode_ = MPEGDLL_MODE_STOPPED;
}

void MpegPlayer::Close()
{
    RequireOpen();
    CloseTrack();
}

void MpegPlayer::CloseTrack()
{
    StopPlaying();
    // The decoder reads the input until it is gone.
    decoder_.reset();
    input_.reset();
    played_ = false;
    ended_ = nullptr;
    const std::lock_guard lock(mutex_);
    mode_ = MPEGDLL_MODE_CLOSED;
}

void MpegPlayer::SetOutput(int32_t device, const char* fileName)
{
    if (device == MPEGDLL_OUTPUT_SOUND)
        target_ = OutputTarget{MPEGDLL_OUTPUT_SOUND, {}};
    else if (device == MPEGDLL_OUTPUT_PCM_FILE && fileName != nullptr && *fileName != '\0')
        target_ = OutputTarget{MPEGDLL_OUTPUT_PCM_FILE, fileName};
    else
        throw Failure(MPEGDLL_OUTPUT_ERROR, "no such output");
}

void MpegPlayer::SetPriority(int32_t windowsLevel)
{
    niceValue_ = NiceValueFor(windowsLevel);
    if (const pid_t thread = playingThreadId_; thread != 0)
        ApplyNiceValue(thread, niceValue_);
}

void MpegPlayer::Play(int32_t startMs, int32_t endMs, uint8_t* ended)
{
    if (Mode() != MPEGDLL_MODE_STOPPED)
        ThrowIncorrectMode();
    // A thread that has played the track out may still be closing its output.
    StopPlaying();
    startMs_ = std::max(startMs, 0);
    endMs_ = std::max(endMs, 0);
    ended_ = ended;
    MoveToStart();
    StartPlaying();
}

void MpegPlayer::Restart()
{
    RequireOpen();
    if (!played_)
        ThrowIncorrectMode();
    StopPlaying();
    MoveToStart();
    StartPlaying();
}

void MpegPlayer::Pause(bool resume)
{
    {
        const std::lock_guard lock(mutex_);
        if (mode_ != MPEGDLL_MODE_PLAYING && mode_ != MPEGDLL_MODE_PAUSED)
            ThrowIncorrectMode();
        mode_ = resume ? MPEGDLL_MODE_PLAYING : MPEGDLL_MODE_PAUSED;
    }
    wake_.notify_all();
}

// A stopped track may be stopped again: its end races with the caller's request.
void MpegPlayer::Stop()
{
    RequireOpen();
    StopPlaying();
}

void MpegPlayer::Seek(int32_t positionMs)
{
    const std::lock_guard lock(mutex_);
    if (mode_ == MPEGDLL_MODE_CLOSED)
        ThrowIncorrectMode();
    decoder_->SeekTo(decoder_->Format().Frames(positionMs));
    discardRequested_ = mode_ != MPEGDLL_MODE_STOPPED;
}

void MpegPlayer::ResetMode()
{
    if (Mode() != MPEGDLL_MODE_STOPPED)
        ThrowIncorrectMode();
    StopPlaying();
}

int32_t MpegPlayer::Mode()
{
    const std::lock_guard lock(mutex_);
    return mode_;
}

int32_t MpegPlayer::Frequency()
{
    return Query([](const MpegDecoder& decoder) { return decoder.Format().rate; });
}

int32_t MpegPlayer::Bitrate()
{
    return Query([](const MpegDecoder& decoder) { return decoder.Bitrate(); });
}

int32_t MpegPlayer::Layer()
{
    return Query([](const MpegDecoder& decoder) { return decoder.Layer(); });
}

int32_t MpegPlayer::PositionMs()
{
    return Query([](const MpegDecoder& decoder) { return decoder.Format().Ms(decoder.Position()); });
}

int32_t MpegPlayer::LengthMs()
{
    return Query([](const MpegDecoder& decoder) { return decoder.Format().Ms(decoder.Length()); });
}

template <typename Read>
int32_t MpegPlayer::Query(Read read)
{
    const std::lock_guard lock(mutex_);
    if (mode_ == MPEGDLL_MODE_CLOSED)
        ThrowIncorrectMode();
    const int64_t value = read(*decoder_);
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void MpegPlayer::RequireOpen()
{
    if (Mode() == MPEGDLL_MODE_CLOSED)
        ThrowIncorrectMode();
}

// To the start position of the last Play. The first Play after Open finds the decoder there.
void MpegPlayer::MoveToStart()
{
    if (played_)
        decoder_->Rewind();
    played_ = true;
    if (startMs_ > 0)
        decoder_->SeekTo(decoder_->Format().Frames(startMs_));
}

// Opens the output here, so that a missing sound device fails the request that asked for it.
void MpegPlayer::StartPlaying()
{
    const AudioFormat format = decoder_->Format();
    auto output = std::make_unique<AudioOutput>(target_);
    output->Start(format);
    {
        const std::lock_guard lock(mutex_);
        mode_ = MPEGDLL_MODE_PLAYING;
        stopRequested_ = false;
        discardRequested_ = false;
    }
    thread_ = std::thread(
        [this, format](std::unique_ptr<AudioOutput> threadOutput) { PlayToEnd(std::move(threadOutput), format); },
        std::move(output));
    // Named here rather than by the thread itself, so that it bears its name once Play returns.
    pthread_setname_np(thread_.native_handle(), kThreadName);
}

void MpegPlayer::StopPlaying()
{
    {
        const std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    const std::lock_guard lock(mutex_);
    stopRequested_ = false;
    if (mode_ != MPEGDLL_MODE_CLOSED)
        mode_ = MPEGDLL_MODE_STOPPED;
}

// The playing thread: plays until the end, a failure or a stop. Only at the end, once the
// output is closed and a PCM file complete, does it write the end byte.
void MpegPlayer::PlayToEnd(std::unique_ptr<AudioOutput> output, AudioFormat format)
{
    playingThreadId_ = gettid();
    ApplyNiceValue(playingThreadId_, niceValue_);
    bool stopped = false;
    try {
        stopped = !PlayChunks(*output, format) || !WaitUntilHeard(*output);
    } catch (const std::exception&) {
        // An output that fails halfway ends the track as its end would: the caller moves on.
    }
    output.reset();
    playingThreadId_ = 0;
    {
        const std::lock_guard lock(mutex_);
        if (stopped || stopRequested_)
            return;
        mode_ = MPEGDLL_MODE_STOPPED;
    }
    if (ended_ != nullptr)
        std::atomic_ref<uint8_t>(*ended_).store(1, std::memory_order_release);
}

// False when a stop was asked for.
bool MpegPlayer::PlayChunks(AudioOutput& output, AudioFormat format)
{
    std::vector<uint8_t> buffer(kChunkBytes);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!WaitForListener(lock, output, kSoundLead))
            return false;
        AudioFormat chunkFormat;
        const size_t bytes = DecodeChunk(buffer, chunkFormat);
        lock.unlock();
        if (bytes == 0)
            return true;
        if (chunkFormat != format) {
            output.Start(chunkFormat);
            format = chunkFormat;
        }
        if (!output.Write({buffer.data(), bytes}))
            return true;
        lock.lock();
    }
}

// False when a stop was asked for.
bool MpegPlayer::WaitUntilHeard(AudioOutput& output)
{
    output.Drain();
    std::unique_lock lock(mutex_);
    return WaitForListener(lock, output, std::chrono::milliseconds(0));
}

// Waits while the track is paused and while the sound is more than `lead` ahead of the listener,
// and takes up a seek's discard on the way. False when a stop was asked for.
bool MpegPlayer::WaitForListener(std::unique_lock<std::mutex>& lock, AudioOutput& output,
                                 std::chrono::milliseconds lead)
{
    for (;;) {
        if (!WaitWhilePaused(lock, output))
            return false;
        if (discardRequested_) {
            discardRequested_ = false;
            output.Discard();
        }
        const AudioOutput::Clock::time_point heardAt = output.HeardAt(lead);
        if (AudioOutput::Clock::now() >= heardAt)
            return true;
        // A request wakes the wait early; the next round takes it up and waits on if need be.
        wake_.wait_until(lock, heardAt,
                         [this] { return stopRequested_ || discardRequested_ || mode_ == MPEGDLL_MODE_PAUSED; });
    }
}

// False when a stop was asked for.
bool MpegPlayer::WaitWhilePaused(std::unique_lock<std::mutex>& lock, AudioOutput& output)
{
    if (mode_ == MPEGDLL_MODE_PAUSED && !stopRequested_) {
        output.Pause();
        wake_.wait(lock, [this] { return mode_ != MPEGDLL_MODE_PAUSED || stopRequested_; });
        output.Resume();
    }
    return !stopRequested_;
}

// The next samples up to the end position; called with mutex_ held.
size_t MpegPlayer::DecodeChunk(std::span<uint8_t> buffer, AudioFormat& format)
{
    size_t bytes = decoder_->Decode(buffer);
    format = decoder_->Format();
    if (endMs_ == 0 || bytes == 0)
        return bytes;
    const auto frameBytes = static_cast<int64_t>(format.FrameBytes());
    const int64_t endFrame = format.Frames(endMs_);
    const int64_t after = decoder_->Position();
    const int64_t before = after - static_cast<int64_t>(bytes) / frameBytes;
    if (before >= endFrame)
        return 0;
    if (after > endFrame)
        bytes = static_cast<size_t>((endFrame - before) * frameBytes);
    return bytes;
}

} // namespace mpegdll
