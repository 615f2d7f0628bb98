#include "mpegdll/MpegDecoder.h"

#include "mpegdll/Failure.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <mpg123.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mpegdll {

namespace {

mpg123_ssize_t ReadInput(void* input, void* buffer, size_t size)
{
    return static_cast<MpegInput*>(input)->Read(buffer, size);
}

off_t SeekInput(void* input, off_t offset, int whence)
{
    return static_cast<off_t>(static_cast<MpegInput*>(input)->Seek(offset, whence));
}

// The library hands on nothing but 16-bit samples, at whatever rate and channel count the
// track has, so every output and every PCM file takes one kind of sample.
void AllowOnlySixteenBitSamples(mpg123_handle* handle)
{
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

} // namespace

void MpegDecoder::HandleDeleter::operator()(mpg123_handle_struct* handle) const
{
    mpg123_delete(handle);
}

MpegDecoder::MpegDecoder()
{
    int error = MPG123_OK;
    handle_.reset(mpg123_new(nullptr, &error));
    if (!handle_)
        throw Failure(MPEGDLL_INTERNAL_ERROR, "cannot create an MPEG decoder");
    // The library's caller is a screensaver: a damaged file is its problem to skip, not a
    // reason to write to the terminal.
    mpg123_param(handle_.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    AllowOnlySixteenBitSamples(handle_.get());
}

// The decoder reads the file through the descriptor until it is deleted.
MpegDecoder::~MpegDecoder()
{
    handle_.reset();
    if (fd_ >= 0)
        close(fd_);
}

// Checked before anything is read: a pipe would block the caller until someone writes to it,
// and a device may never end. On Linux even the open of a pipe waits for a writer unless it is
// told not to; Windows opens a pipe or a device at once. The file is read in binary there.
void MpegDecoder::OpenFile(const std::string& fileName)
{
#ifdef _WIN32
    fd_ = _open(fileName.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    fd_ = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
    if (fd_ < 0)
        throw Failure(MPEGDLL_INPUT_ERROR, "cannot open the file");
    struct stat status {};
    if (fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode))
        throw Failure(MPEGDLL_INPUT_ERROR, "not a regular file");
#ifndef _WIN32
    if (fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK) != 0)
        throw Failure(MPEGDLL_INPUT_ERROR, "cannot open the file");
#endif
    if (mpg123_open_fd(handle_.get(), fd_) != MPG123_OK)
        throw Failure(MPEGDLL_INPUT_ERROR, "cannot open the file");
    ReadFormat();
    LearnLength();
}

void MpegDecoder::OpenInput(MpegInput& input)
{
    input_ = &input;
    AttachInput();
    ReadFormat();
    LearnLength();
}

void MpegDecoder::AttachInput()
{
    // Without a working seek libmpg123 reads the input straight through; it then learns the
    // length only from the size, which the input may still know.
    if (mpg123_replace_reader_handle(handle_.get(), ReadInput, SeekInput, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle_.get(), input_) != MPG123_OK)
        throw Failure(MPEGDLL_INPUT_ERROR, "cannot open the stream");
    if (!input_->Seekable()) {
        const int64_t size = input_->Size();
        if (size > 0)
            mpg123_set_filesize(handle_.get(), static_cast<off_t>(size));
    }
}

// The first frame tells the format; an input without one is no MPEG audio.
void MpegDecoder::ReadFormat()
{
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle_.get(), &rate, &channels, &encoding) != MPG123_OK)
        throw Failure(MPEGDLL_INPUT_ERROR, "no MPEG audio in the input");
    format_ = AudioFormat{rate, channels};
}

// A track that does not record its length (a VBR file without its Xing frame) would have it
// guessed from its first frame's bit rate, which may be far off, and positions and seeks with it.
// libmpg123 cannot tell whether it found such a record, so a seekable track is always read
// through once for its frames, which it reads without decoding them.
void MpegDecoder::LearnLength()
{
    // Without the scan the guess stays, which is no reason to refuse a track that plays.
    if (Seekable())
        (void)mpg123_scan(handle_.get());
}

int MpegDecoder::Bitrate() const
{
    mpg123_frameinfo info{};
    return mpg123_info(handle_.get(), &info) == MPG123_OK ? info.bitrate : 0;
}

int MpegDecoder::Layer() const
{
    mpg123_frameinfo info{};
    return mpg123_info(handle_.get(), &info) == MPG123_OK ? info.layer : 0;
}

int64_t MpegDecoder::Length() const
{
    const off_t length = mpg123_length(handle_.get());
    return length < 0 ? 0 : length;
}

int64_t MpegDecoder::Position() const
{
    const off_t position = mpg123_tell(handle_.get());
    return position < 0 ? 0 : position;
}

bool MpegDecoder::Seekable() const
{
    return input_ == nullptr || input_->Seekable();
}

size_t MpegDecoder::Decode(std::span<uint8_t> buffer)
{
    const size_t wanted = buffer.size() - buffer.size() % format_.FrameBytes();
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle_.get(), buffer.data(), wanted, &done);
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle_.get(), &rate, &channels, &encoding);
            format_ = AudioFormat{rate, channels};
        }
        if (done > 0 || (result != MPG123_OK && result != MPG123_NEW_FORMAT))
            return done;
    }
}

void MpegDecoder::SeekTo(int64_t frame)
{
    if (!Seekable())
        throw Failure(MPEGDLL_INPUT_NOT_SEEKABLE, "the input cannot seek");
    const int64_t length = Length();
    const int64_t target = length > 0 ? std::clamp<int64_t>(frame, 0, length) : std::max<int64_t>(frame, 0);
    if (mpg123_seek(handle_.get(), static_cast<off_t>(target), SEEK_SET) < 0)
        throw Failure(MPEGDLL_INPUT_ERROR, "cannot move in the input");
}

void MpegDecoder::Rewind()
{
    if (input_ == nullptr) {
        SeekTo(0);
        return;
    }
    if (!input_->Rewind())
        throw Failure(MPEGDLL_INPUT_NOT_SEEKABLE, "the input cannot go back to its start");
    AttachInput();
    ReadFormat();
    LearnLength();
}

} // namespace mpegdll
