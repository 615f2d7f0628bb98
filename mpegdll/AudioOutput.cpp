#include "mpegdll/AudioOutput.h"

#include "mpegdll/Failure.h"
#include "mpegdll/mpegdll.h"

#include <mpg123.h>
#include <out123.h>

namespace mpegdll {

namespace {

#ifdef _WIN32
// The system's wave output, built into the Windows library.
constexpr const char* kSoundDrivers = "win32";
#else
// The desktop's sound server, else the sound card. Never libout123's default list: it ends in a
// module that spins on the processor when no sound server runs.
constexpr const char* kSoundDrivers = "pulse,alsa";
#endif
// The built-in writer of headerless samples.
constexpr const char* kPcmFileDriver = "raw";

// The file writer takes "-" for the standard output; a file of that name is meant here.
std::string PcmFilePath(const std::string& fileName)
{
    return fileName == "-" ? "./-" : fileName;
}

} // namespace

void AudioOutput::HandleDeleter::operator()(out123_struct* handle) const
{
    out123_del(handle);
}

AudioOutput::AudioOutput(const OutputTarget& target)
    : handle_(out123_new()), toSound_(target.device == MPEGDLL_OUTPUT_SOUND)
{
    if (!handle_)
        throw Failure(MPEGDLL_INTERNAL_ERROR, "cannot create an audio output");
    // A machine without sound is no reason to write to the terminal.
    out123_param_int(handle_.get(), OUT123_FLAGS, OUT123_QUIET);
    const std::string path = toSound_ ? std::string() : PcmFilePath(target.fileName);
    if (out123_open(handle_.get(), toSound_ ? kSoundDrivers : kPcmFileDriver, toSound_ ? nullptr : path.c_str()) !=
        OUT123_OK)
        throw Failure(MPEGDLL_OUTPUT_ERROR, "cannot open the audio output");
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::Start(const AudioFormat& format)
{
    out123_stop(handle_.get());
    if (out123_start(handle_.get(), static_cast<long>(format.rate), format.channels, MPG123_ENC_SIGNED_16) !=
        OUT123_OK)
        throw Failure(MPEGDLL_OUTPUT_ERROR, "the audio output refuses the format");
    format_ = format;
    RestartClock();
}

bool AudioOutput::Write(std::span<const uint8_t> samples)
{
    // libout123 takes a mutable pointer but only reads the samples.
    void* data = const_cast<uint8_t*>(samples.data());
    const size_t written = out123_play(handle_.get(), data, samples.size());
    framesWritten_ += static_cast<int64_t>(written / format_.FrameBytes());
    return written == samples.size();
}

void AudioOutput::Pause()
{
    out123_pause(handle_.get());
    pausedAt_ = Clock::now();
}

void AudioOutput::Resume()
{
    out123_continue(handle_.get());
    if (pausedAt_)
        clockStart_ += Clock::now() - *pausedAt_;
    pausedAt_.reset();
}

void AudioOutput::Discard()
{
    out123_drop(handle_.get());
    RestartClock();
}

AudioOutput::Clock::time_point AudioOutput::HeardAt(std::chrono::milliseconds lead) const
{
    if (!toSound_ || format_.rate <= 0)
        return {};
    const std::chrono::microseconds written(framesWritten_ * 1'000'000 / format_.rate);
    // A paused clock stands still: the rest is heard only once the track goes on.
    const Clock::duration paused = pausedAt_ ? Clock::now() - *pausedAt_ : Clock::duration::zero();
    return clockStart_ + paused + written - lead;
}

void AudioOutput::RestartClock()
{
    clockStart_ = Clock::now();
    framesWritten_ = 0;
    if (pausedAt_)
        pausedAt_ = clockStart_;
}

} // namespace mpegdll
