#include "mpegdll/MpegPlayer.h"

#include "mpegdll/Failure.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <pthread.h>
#include <span>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>
#endif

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
// How long a stop waits for the playing thread to close its output before it leaves it behind:
// ample for a device that answers, short beside the quarter of a second in which a key must end
// the show.
constexpr std::chrono::milliseconds kStopWait{100};

// The Windows thread priority levels that have a name: idle, lowest, below normal, normal, above
// normal, highest, time critical. A level between two of them counts as the one below it.
int32_t NamedLevel(int32_t windowsLevel)
{
    if (windowsLevel <= -15)
        return -15;
    if (windowsLevel <= -2)
        return -2;
    if (windowsLevel < 15)
        return std::min(windowsLevel, 2);
    return 15;
}

#ifdef _WIN32
// The threads library gives a Windows thread the named level as it stands.
using ThreadId = pthread_t;

ThreadId CurrentThreadId()
{
    return pthread_self();
}

// Best effort: the system may refuse a level, and music at normal priority still plays.
void ApplyPriority(ThreadId thread, int32_t windowsLevel)
{
    const sched_param level{.sched_priority = NamedLevel(windowsLevel)};
    (void)pthread_setschedparam(thread, SCHED_OTHER, &level);
}
#else
// Linux gives each thread its own nice value, 19 the weakest claim on the processor and -20 the
// strongest; it is set through the thread's kernel id.
using ThreadId = pid_t;

ThreadId CurrentThreadId()
{
    return gettid();
}

int NiceValueFor(int32_t windowsLevel)
{
    switch (NamedLevel(windowsLevel)) {
    case -15:
        return 19;
    case -2:
        return 10;
    case -1:
        return 5;
    case 0:
        return 0;
    case 1:
        return -5;
    case 2:
        return -10;
    default:
        return -20;
    }
}

// Best effort: raising a thread above normal needs a privilege the caller seldom has, and
// music at normal priority still plays.
void ApplyPriority(ThreadId thread, int32_t windowsLevel)
{
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(thread), NiceValueFor(windowsLevel));
}
#endif

[[noreturn]] void ThrowIncorrectMode()
{
    throw Failure(MPEGDLL_INCORRECT_MODE, "the request does not fit the player's mode");
}

} // namespace

// What the player shares with its playing threads. Each thread holds it for as long as it runs,
// so that one left behind in a stalled device still finds it when the device lets it go.
struct MpegPlayer::Control {
    std::mutex mutex;
    std::condition_variable wake;
    int32_t mode = MPEGDLL_MODE_CLOSED;
    // The number of the playing thread that may go on; every other one has been told to stop.
    uint64_t currentRun = 0;
    // The highest number of a playing thread that has done with the device.
    uint64_t finishedRun = 0;
    bool discardRequested = false;
    std::atomic<int32_t> priority = 0; // a Windows level
    std::atomic<ThreadId> playingThreadId = 0;
};

// One run of the playing thread: plays until the end, a failure or a stop. It decodes only under
// the control block's lock and only while it has not been told to stop, so the player may close
// the decoder as soon as it has told it.
class MpegPlayer::PlayingThread {
public:
    PlayingThread(std::shared_ptr<Control> control, uint64_t run, std::unique_ptr<AudioOutput> output,
                  AudioFormat format, MpegDecoder& decoder, int64_t endMs, uint8_t* ended)
        : control_(std::move(control)), run_(run), output_(std::move(output)), format_(format), decoder_(decoder),
          endMs_(endMs), ended_(ended)
    {
    }

    // Only at the end, once the output is closed and a PCM file complete, does it write the end
    // byte. After a stop it drops what the device still holds rather than let it play out.
    void Run()
    {
        const ThreadId self = CurrentThreadId();
        control_->playingThreadId = self;
        ApplyPriority(self, control_->priority);
        bool stopped = false;
        try {
            stopped = !PlayChunks() || !WaitUntilHeard();
        } catch (const std::exception&) {
            // An output that fails halfway ends the track as its end would: the caller moves on.
        }
        if (stopped)
            output_->Discard();
        output_.reset();
        ThreadId expected = self;
        control_->playingThreadId.compare_exchange_strong(expected, 0);
        {
            const std::lock_guard lock(control_->mutex);
            control_->finishedRun = std::max(control_->finishedRun, run_);
            if (!stopped && !Stopped()) {
                control_->mode = MPEGDLL_MODE_STOPPED;
                if (ended_ != nullptr)
                    std::atomic_ref<uint8_t>(*ended_).store(1, std::memory_order_release);
            }
        }
        control_->wake.notify_all();
    }

private:
    // Called with the control block's lock held.
    [[nodiscard]] bool Stopped() const { return control_->currentRun != run_; }

    // False when a stop was asked for.
    bool PlayChunks()
    {
        std::vector<uint8_t> buffer(kChunkBytes);
        std::unique_lock lock(control_->mutex);
        for (;;) {
            if (!WaitForListener(lock, kSoundLead))
                return false;
            AudioFormat chunkFormat;
            const size_t bytes = DecodeChunk(buffer, chunkFormat);
            lock.unlock();
            if (bytes == 0)
                return true;
            if (chunkFormat != format_) {
                output_->Start(chunkFormat);
                format_ = chunkFormat;
            }
            if (!output_->Write({buffer.data(), bytes}))
                return true;
            lock.lock();
        }
    }

    // Waits by the clock rather than by draining the device, so that a stop cuts it short; what
    // little the device still holds when the time is up plays out as the output closes. False
    // when a stop was asked for.
    bool WaitUntilHeard()
    {
        std::unique_lock lock(control_->mutex);
        return WaitForListener(lock, std::chrono::milliseconds(0));
    }

    // Waits while the track is paused and while the sound is more than `lead` ahead of the
    // listener, and takes up a seek's discard on the way. False when a stop was asked for.
    bool WaitForListener(std::unique_lock<std::mutex>& lock, std::chrono::milliseconds lead)
    {
        for (;;) {
            if (!WaitWhilePaused(lock))
                return false;
            if (control_->discardRequested) {
                control_->discardRequested = false;
                output_->Discard();
            }
            const AudioOutput::Clock::time_point heardAt = output_->HeardAt(lead);
            if (AudioOutput::Clock::now() >= heardAt)
                return true;
            // A request wakes the wait early; the next round takes it up and waits on if need be.
            control_->wake.wait_until(lock, heardAt, [this] {
                return Stopped() || control_->discardRequested || control_->mode == MPEGDLL_MODE_PAUSED;
            });
        }
    }

    // False when a stop was asked for.
    bool WaitWhilePaused(std::unique_lock<std::mutex>& lock)
    {
        if (control_->mode == MPEGDLL_MODE_PAUSED && !Stopped()) {
            output_->Pause();
            control_->wake.wait(lock, [this] { return control_->mode != MPEGDLL_MODE_PAUSED || Stopped(); });
            output_->Resume();
        }
        return !Stopped();
    }

    // The next samples up to the end position; called with the lock held.
    size_t DecodeChunk(std::span<uint8_t> buffer, AudioFormat& format)
    {
        size_t bytes = decoder_.Decode(buffer);
        format = decoder_.Format();
        if (endMs_ == 0 || bytes == 0)
            return bytes;
        const auto frameBytes = static_cast<int64_t>(format.FrameBytes());
        const int64_t endFrame = format.Frames(endMs_);
        const int64_t after = decoder_.Position();
        const int64_t before = after - static_cast<int64_t>(bytes) / frameBytes;
        if (before >= endFrame)
            return 0;
        if (after > endFrame)
            bytes = static_cast<size_t>((endFrame - before) * frameBytes);
        return bytes;
    }

    std::shared_ptr<Control> control_;
    uint64_t run_;
    std::unique_ptr<AudioOutput> output_;
    AudioFormat format_;
    MpegDecoder& decoder_;
    int64_t endMs_;
    uint8_t* ended_;
};

MpegPlayer::MpegPlayer() : control_(std::make_shared<Control>()) {}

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
    const std::lock_guard lock(control_->mutex);
    control_->mode = MPEGDLL_MODE_STOPPED;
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
    const std::lock_guard lock(control_->mutex);
    control_->mode = MPEGDLL_MODE_CLOSED;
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
    control_->priority = windowsLevel;
    if (const ThreadId thread = control_->playingThreadId; thread != 0)
        ApplyPriority(thread, windowsLevel);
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
        const std::lock_guard lock(control_->mutex);
        if (control_->mode != MPEGDLL_MODE_PLAYING && control_->mode != MPEGDLL_MODE_PAUSED)
            ThrowIncorrectMode();
        control_->mode = resume ? MPEGDLL_MODE_PLAYING : MPEGDLL_MODE_PAUSED;
    }
    control_->wake.notify_all();
}

// A stopped track may be stopped again: its end races with the caller's request.
void MpegPlayer::Stop()
{
    RequireOpen();
    StopPlaying();
}

void MpegPlayer::Seek(int32_t positionMs)
{
    const std::lock_guard lock(control_->mutex);
    if (control_->mode == MPEGDLL_MODE_CLOSED)
        ThrowIncorrectMode();
    decoder_->SeekTo(decoder_->Format().Frames(positionMs));
    control_->discardRequested = control_->mode != MPEGDLL_MODE_STOPPED;
}

void MpegPlayer::ResetMode()
{
    if (Mode() != MPEGDLL_MODE_STOPPED)
        ThrowIncorrectMode();
    StopPlaying();
}

int32_t MpegPlayer::Mode()
{
    const std::lock_guard lock(control_->mutex);
    return control_->mode;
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
    const std::lock_guard lock(control_->mutex);
    if (control_->mode == MPEGDLL_MODE_CLOSED)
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
    uint64_t run = 0;
    {
        const std::lock_guard lock(control_->mutex);
        control_->mode = MPEGDLL_MODE_PLAYING;
        control_->discardRequested = false;
        run = ++control_->currentRun;
    }
    thread_ = std::thread(
        [playing = std::make_shared<PlayingThread>(control_, run, std::move(output), format, *decoder_, endMs_,
                                                   ended_)] { playing->Run(); });
    threadRun_ = run;
    // Named here rather than by the thread itself, so that it bears its name once Play returns.
    pthread_setname_np(thread_.native_handle(), kThreadName);
}

// Tells the playing thread to stop and waits a little for it to close its output. One that is
// still held by the device after that is left behind: it ends by itself once the device lets it
// go, or with the process.
void MpegPlayer::StopPlaying()
{
    std::unique_lock lock(control_->mutex);
    ++control_->currentRun;
    control_->wake.notify_all();
    if (thread_.joinable()) {
        if (control_->wake.wait_for(lock, kStopWait, [this] { return control_->finishedRun >= threadRun_; })) {
            lock.unlock();
            thread_.join();
            lock.lock();
        } else {
            thread_.detach();
        }
    }
    if (control_->mode != MPEGDLL_MODE_CLOSED)
        control_->mode = MPEGDLL_MODE_STOPPED;
}

} // namespace mpegdll
