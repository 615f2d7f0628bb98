// The library as the music player meets it: loaded at run time, driven through its nineteen
// exports. Most tracks play into a PCM file, which is written as fast as the decoder goes; the
// tests that need a track to stay playing write into a pipe that nobody reads until they say so.
//
// On Windows the tests that need what only Linux offers here are left out: a named pipe (made
// there only through the Win32 headers, which the core's tests do not include), the process's
// threads listed by name (/proc), fork, and a sound device (Wine has none on this machine).

#include "mpegdll/MpegDllExports.h"

#include "platform/DynamicLibrary.h"
#include "tests/TempFolder.h"
#include "tests/TestData.h"
#include "tests/mpegdll/MusicFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "tests/NullSound.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The sound drivers that libout123 loads as modules leave memory behind when they find no sound
// and are unloaded again. tests/leak-suppressions.txt names it by out123_open, which only the
// slow unwinder reaches through their code.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

namespace {

using namespace std::chrono_literals;

// Loaded once, by the loader the music player uses, and kept for the rest of the process.
const TMpegDllExports& Library()
{
    static const TMpegDllExports dll = [] {
        platform::DynamicLibrary library = platform::DynamicLibrary::Load(MPEGDLL_LIBRARY);
        library.KeepLoaded();
        TMpegDllExports bound{};
        if (!BindMpegDllExports([&](const char* name) { return library.Symbol(name); }, bound))
            throw std::runtime_error("the library lacks one of its exports");
        return bound;
    }();
    return dll;
}

#ifndef _WIN32
size_t ThreadCount()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

// The library's playing threads, found by their name as a test of the whole program finds them.
size_t PlayingThreads()
{
    std::multiset<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name = ReadFileBytes((task.path() / "comm").string());
        names.insert(name.substr(0, name.find('\n')));
    }
    return names.count("mpegdll-play");
}
#endif

bool WaitFor(const std::atomic_ref<uint8_t>& flag, std::chrono::milliseconds limit = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (flag.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return flag.load() != 0;
}

#ifndef _WIN32
int MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// A named pipe as the PCM file: the library's writes block once its buffer is full, so the
// track stays playing until Drain lets it go on. A test pauses the track before it drains, so
// that it cannot play out before the test stops it.
class PcmPipe {
public:
    explicit PcmPipe(const std::filesystem::path& path) : path_(path)
    {
        if (mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make a pipe");
        // Opened for reading first, without waiting, so that the library's open does not wait.
        fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    PcmPipe(const PcmPipe&) = delete;
    PcmPipe& operator=(const PcmPipe&) = delete;
    ~PcmPipe()
    {
        if (reader_.joinable())
            reader_.join();
        close(fd_);
    }

    [[nodiscard]] std::string Path() const { return path_.string(); }

    // Reads everything until the library closes its end.
    void Drain()
    {
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        reader_ = std::thread([this] {
            std::vector<char> buffer(65536);
            while (read(fd_, buffer.data(), buffer.size()) > 0) {
            }
        });
    }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::thread reader_;
};
#endif

class MpegDllExportsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(dll_.init(), 0); }
    void TearDown() override { dll_.deinit(); }

    void OpenFile(const std::string& name)
    {
        dll_.Open(name.c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    // Plays the open track into `pcmFile`; the result of Play.
    int32_t PlayInto(const std::string& pcmFile, int32_t startPos = 0, int32_t endPos = 0)
    {
        dll_.SetOutputDevice(MPEGDLL_OUTPUT_PCM_FILE, pcmFile.c_str());
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
        return dll_.Play(startPos, endPos, &ended_);
    }

    // Plays `track` to its end into a PCM file; the number of sample frames written.
    int64_t PlayToEnd(const std::string& track)
    {
        OpenFile(track);
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
        const std::string pcm = (folder_.Path() / "out.pcm").string();
        EXPECT_EQ(PlayInto(pcm), 0);
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
        EXPECT_TRUE(WaitFor(endedFlag_));
        return static_cast<int64_t>(std::filesystem::file_size(pcm)) / 4;
    }

    const TMpegDllExports& dll_ = Library();
    TempFolder folder_;
    const std::string tone_ = TestDataFile("music/tone-2s.mp3").string();
    uint8_t ended_ = 0;
    std::atomic_ref<uint8_t> endedFlag_{ended_};
};

TEST_F(MpegDllExportsTest, PlaysATrackIntoAPcmFileToItsLengthAndFlagsTheEnd)
{
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_CLOSED);
    OpenFile(tone_);
    ASSERT_EQ(dll_.LastError(), MPEGDLL_OK);
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_STOPPED);
    EXPECT_EQ(dll_.GetFrequency(), kToneRate);
    EXPECT_EQ(dll_.GetLayer(), 3);
    EXPECT_NEAR(dll_.GetLength(), 2000, 1000 * kFramesTolerance / kToneRate);
    EXPECT_EQ(dll_.GetCurrentPos(), 0);

    const std::string pcm = (folder_.Path() / "out.pcm").string();
    ASSERT_EQ(PlayInto(pcm), 0);
    ASSERT_TRUE(WaitFor(endedFlag_)) << "no end flag";
    EXPECT_NEAR(static_cast<int64_t>(std::filesystem::file_size(pcm)), kToneBytes, 4 * kFramesTolerance);
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_STOPPED) << "after the end";
    EXPECT_EQ(dll_.GetBitrate(), 128);
    EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);

    dll_.ResetPlayerMode();
    EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
    dll_.Close();
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_CLOSED);
}

TEST_F(MpegDllExportsTest, PlaysFromTheStartPositionToTheEndPosition)
{
    OpenFile(tone_);
    const std::string pcm = (folder_.Path() / "part.pcm").string();
    ASSERT_EQ(PlayInto(pcm, 500, 1500), 0);
    ASSERT_TRUE(WaitFor(endedFlag_));
    EXPECT_NEAR(static_cast<int64_t>(std::filesystem::file_size(pcm)) / 4, kToneRate, 1152);
}

TEST_F(MpegDllExportsTest, RestartPlaysTheTrackAgain)
{
    EXPECT_NEAR(PlayToEnd(tone_), kToneFrames, kFramesTolerance);
    ended_ = 0;
    dll_.Restart();
    EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
    EXPECT_TRUE(WaitFor(endedFlag_));
    EXPECT_NEAR(static_cast<int64_t>(std::filesystem::file_size(folder_.Path() / "out.pcm")) / 4, kToneFrames,
        kFramesTolerance);
}

TEST_F(MpegDllExportsTest, ATruncatedTrackPlaysWhatItHasAndEnds)
{
    const int64_t frames = PlayToEnd(TestDataFile("music/truncated.mp3").string());
    EXPECT_GT(frames, kToneFrames / 4);
    EXPECT_LT(frames, kToneFrames / 2);
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_STOPPED);
}

TEST_F(MpegDllExportsTest, UnreadableInputIsAnInputError)
{
    for (const std::string name : {"music/missing.mp3", "music/corrupt.mp3", "music"}) {
        OpenFile(TestDataFile(name).string());
        EXPECT_EQ(dll_.LastError(), MPEGDLL_INPUT_ERROR) << name;
        EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_CLOSED) << name;
        EXPECT_NE(dll_.Play(0, 0, &ended_), 0) << name;
        EXPECT_GT(dll_.LastError(), 0) << name;
    }
    dll_.Open(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(dll_.LastError(), MPEGDLL_INPUT_ERROR);
}

// A pipe would hold the caller until someone writes into it, and a device may never end: both are
// refused at once. Should Open wait on the pipe all the same, the test writes into it to free it.
TEST_F(MpegDllExportsTest, OnlyARegularFileOpens)
{
#ifdef _WIN32
    // A device by its reserved name; a pipe is made there only through the Win32 headers.
    const std::vector<std::string> names = {"NUL"};
    const auto freePipe = [] {};
#else
    const std::filesystem::path pipe = folder_.Path() / "music.fifo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::string> names = {pipe.string(), "/dev/zero"};
    const auto freePipe = [&] { close(open(pipe.c_str(), O_WRONLY | O_NONBLOCK)); };
#endif
    for (const std::string& name : names) {
        auto opening = std::async(std::launch::async, [&] {
            OpenFile(name);
            return dll_.LastError();
        });
        if (opening.wait_for(2s) != std::future_status::ready) {
            ADD_FAILURE() << name << ": Open waits";
            freePipe();
        }
        EXPECT_EQ(opening.get(), MPEGDLL_INPUT_ERROR) << name;
        EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_CLOSED) << name;
    }
}

TEST_F(MpegDllExportsTest, AnOutputThatCannotBeOpenedIsAnOutputError)
{
    OpenFile(tone_);
    EXPECT_NE(PlayInto((folder_.Path() / "no such folder" / "out.pcm").string()), 0);
    EXPECT_EQ(dll_.LastError(), MPEGDLL_OUTPUT_ERROR);
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_STOPPED);

    dll_.SetOutputDevice(MPEGDLL_OUTPUT_PCM_FILE, "");
    EXPECT_EQ(dll_.LastError(), MPEGDLL_OUTPUT_ERROR) << "a PCM file without a name";
    dll_.SetOutputDevice(1, "out.pcm");
    EXPECT_EQ(dll_.LastError(), MPEGDLL_OUTPUT_ERROR) << "no such device";
}

// This machine has neither a sound server nor a sound card, and perhaps not even the driver
// modules; should one of them be there after all, the track plays, and that is fine too.
TEST_F(MpegDllExportsTest, TheSoundDeviceFailsCleanlyWhereThereIsNoSound)
{
    OpenFile(tone_);
    dll_.SetOutputDevice(MPEGDLL_OUTPUT_SOUND, nullptr);
    ASSERT_EQ(dll_.LastError(), MPEGDLL_OK);
    const auto before = std::chrono::steady_clock::now();
    const int32_t result = dll_.Play(0, 0, &ended_);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s) << "the drivers gave up in time";
    if (result == 0) {
        EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_PLAYING);
        dll_.Stop();
    } else {
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OUTPUT_ERROR);
    }
#ifndef _WIN32
    EXPECT_EQ(PlayingThreads(), 0u);
#endif
}

TEST_F(MpegDllExportsTest, RequestsInTheWrongModeAreRefused)
{
    const auto expectIncorrectMode = [&](const char* request) {
        EXPECT_EQ(dll_.LastError(), MPEGDLL_INCORRECT_MODE) << request;
    };
    // Closed.
    EXPECT_NE(dll_.Play(0, 0, &ended_), 0);
    expectIncorrectMode("Play while closed");
    dll_.Pause(0);
    expectIncorrectMode("Pause while closed");
    dll_.Stop();
    expectIncorrectMode("Stop while closed");
    dll_.Restart();
    expectIncorrectMode("Restart while closed");
    dll_.Close();
    expectIncorrectMode("Close while closed");
    dll_.Seek(100);
    expectIncorrectMode("Seek while closed");
    EXPECT_EQ(dll_.GetLength(), 0);
    expectIncorrectMode("GetLength while closed");
    EXPECT_EQ(dll_.GetCurrentPos(), 0);
    expectIncorrectMode("GetCurrentPos while closed");
    // Open, never played.
    OpenFile(tone_);
    dll_.Pause(0);
    expectIncorrectMode("Pause while stopped");
    dll_.Restart();
    expectIncorrectMode("Restart before Play");
    // Not initialised.
    dll_.deinit();
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_CLOSED);
    expectIncorrectMode("GetPlayerMode before init");
    OpenFile(tone_);
    expectIncorrectMode("Open before init");
    EXPECT_NE(dll_.init(), 0);
    EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
}

#ifndef _WIN32
TEST_F(MpegDllExportsTest, PausesResumesAndStopsAPlayingTrackAndItsThread)
{
    const size_t threadsBefore = ThreadCount();
    {
        PcmPipe pipe(folder_.Path() / "pcm.fifo");
        OpenFile(tone_);
        ASSERT_EQ(PlayInto(pipe.Path()), 0);
        EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_PLAYING);
        EXPECT_EQ(PlayingThreads(), 1u);

        dll_.Pause(0);
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
        EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_PAUSED);
        EXPECT_NE(dll_.Play(0, 0, &ended_), 0);
        EXPECT_EQ(dll_.LastError(), MPEGDLL_INCORRECT_MODE) << "Play while paused";
        dll_.Pause(1);
        EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_PLAYING);
        dll_.SetPriority(-15);
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);

        // Paused, the thread cannot play the track out once the pipe lets it write.
        dll_.Pause(0);
        pipe.Drain();
        dll_.Stop();
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
        EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_STOPPED);
        EXPECT_EQ(PlayingThreads(), 0u);
        EXPECT_EQ(ended_, 0) << "a stopped track has not ended";
        dll_.Stop();
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK) << "stopping a stopped track";
        dll_.Close();
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
    }
    EXPECT_EQ(ThreadCount(), threadsBefore);
}

TEST_F(MpegDllExportsTest, DeinitStopsATrackThatPlays)
{
    PcmPipe pipe(folder_.Path() / "pcm.fifo");
    OpenFile(tone_);
    ASSERT_EQ(PlayInto(pipe.Path()), 0);
    dll_.Pause(0);
    pipe.Drain();
    dll_.deinit();
    EXPECT_EQ(PlayingThreads(), 0u);
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_CLOSED);
}
#endif

// A stream over the tone in memory that records which of its callbacks the library called.
class RecordingStream {
public:
    RecordingStream(std::vector<uint8_t> bytes, bool seekable) : bytes_(std::move(bytes)), seekable_(seekable) {}

    void Open(const TMpegDllExports& dll)
    {
        dll.Open(nullptr, 1, OpenStream, CloseStream, RestartStream, ReadStream, SeekStream, StreamSize, this);
    }

    [[nodiscard]] std::set<std::string> Calls()
    {
        const std::lock_guard lock(mutex_);
        return calls_;
    }
    [[nodiscard]] bool ContextSeenEverywhere()
    {
        const std::lock_guard lock(mutex_);
        return contextSeenEverywhere_;
    }

private:
    static RecordingStream& Record(void* userData, void* context, const char* call)
    {
        auto& stream = *static_cast<RecordingStream*>(userData);
        const std::lock_guard lock(stream.mutex_);
        stream.calls_.insert(call);
        if (std::string(call) != "open" && context != &stream.bytes_)
            stream.contextSeenEverywhere_ = false;
        return stream;
    }
    static void OpenStream(void* userData, uint8_t* nonseekable, void** context)
    {
        auto& stream = Record(userData, nullptr, "open");
        *nonseekable = stream.seekable_ ? 0 : 1;
        *context = &stream.bytes_;
    }
    static void CloseStream(void* userData, void* context) { Record(userData, context, "close"); }
    static void RestartStream(void* userData, void* context, uint8_t* res)
    {
        Record(userData, context, "restart").position_ = 0;
        *res = 1;
    }
    static void ReadStream(void* userData, void* context, void* buffer, int32_t bytesToRead, int32_t* bytesRead,
        uint8_t* res)
    {
        auto& stream = Record(userData, context, "read");
        const size_t count = std::min(static_cast<size_t>(bytesToRead), stream.bytes_.size() - stream.position_);
        std::copy_n(stream.bytes_.begin() + static_cast<ptrdiff_t>(stream.position_), count,
            static_cast<uint8_t*>(buffer));
        stream.position_ += count;
        *bytesRead = static_cast<int32_t>(count);
        *res = 1;
    }
    static void SeekStream(void* userData, void* context, int32_t distance, int32_t moveMethod, int32_t* res)
    {
        auto& stream = Record(userData, context, "seek");
        const int64_t base = moveMethod == 0 ? 0
                             : moveMethod == 1 ? static_cast<int64_t>(stream.position_)
                                               : static_cast<int64_t>(stream.bytes_.size());
        const int64_t target = base + distance;
        if (!stream.seekable_ || target < 0 || target > static_cast<int64_t>(stream.bytes_.size())) {
            *res = -1;
            return;
        }
        stream.position_ = static_cast<size_t>(target);
        *res = static_cast<int32_t>(target);
    }
    static void StreamSize(void* userData, void* context, int32_t* res)
    {
        *res = static_cast<int32_t>(Record(userData, context, "size").bytes_.size());
    }

    std::mutex mutex_;
    std::set<std::string> calls_;
    bool contextSeenEverywhere_ = true;
    std::vector<uint8_t> bytes_;
    bool seekable_;
    size_t position_ = 0;
};

TEST_F(MpegDllExportsTest, PlaysAStreamThroughItsCallbacks)
{
    struct Case {
        bool seekable;
        std::set<std::string> calls;
        int32_t seekError;
    };
    const Case cases[] = {
        {true, {"open", "read", "seek", "restart", "close"}, MPEGDLL_OK},
        {false, {"open", "size", "read", "restart", "close"}, MPEGDLL_INPUT_NOT_SEEKABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seekable ? "seekable" : "not seekable");
        RecordingStream stream(ReadBytes(tone_), c.seekable);
        stream.Open(dll_);
        ASSERT_EQ(dll_.LastError(), MPEGDLL_OK);
        const std::string pcm = (folder_.Path() / "stream.pcm").string();
        ended_ = 0;
        ASSERT_EQ(PlayInto(pcm), 0);
        ASSERT_TRUE(WaitFor(endedFlag_));
        EXPECT_NEAR(static_cast<int64_t>(std::filesystem::file_size(pcm)), kToneBytes, 4 * kFramesTolerance);

        dll_.Seek(1000);
        EXPECT_EQ(dll_.LastError(), c.seekError);
        ended_ = 0;
        dll_.Restart();
        EXPECT_EQ(dll_.LastError(), MPEGDLL_OK);
        ASSERT_TRUE(WaitFor(endedFlag_));
        EXPECT_NEAR(static_cast<int64_t>(std::filesystem::file_size(pcm)), kToneBytes, 4 * kFramesTolerance);
        dll_.Close();
        EXPECT_EQ(stream.Calls(), c.calls);
        EXPECT_TRUE(stream.ContextSeenEverywhere());
    }
}

#ifndef _WIN32
// A child process leaves while a slow stream plays: the library stops its thread on the way out.
TEST_F(MpegDllExportsTest, TheProcessEndsCleanlyWhileATrackPlays)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Never destroyed: the library was made before this data, so it is taken down after it on
        // the way out, and its thread may read the stream until then.
        static const std::vector<uint8_t>& tone = *new std::vector<uint8_t>(ReadBytes(tone_));
        static size_t position = 0;
        const auto slowRead = [](void*, void*, void* buffer, int32_t bytesToRead, int32_t* bytesRead, uint8_t* res) {
            std::this_thread::sleep_for(1ms);
            const size_t count = std::min({static_cast<size_t>(bytesToRead), tone.size() - position, size_t{512}});
            std::copy_n(tone.begin() + static_cast<ptrdiff_t>(position), count, static_cast<uint8_t*>(buffer));
            position += count;
            *bytesRead = static_cast<int32_t>(count);
            *res = 1;
        };
        dll_.Open(nullptr, 1, [](void*, uint8_t* nonseekable, void**) { *nonseekable = 1; }, [](void*, void*) {},
            [](void*, void*, uint8_t* res) { *res = 0; }, slowRead, [](void*, void*, int32_t, int32_t, int32_t* res) {
                *res = -1;
            },
            [](void*, void*, int32_t* res) { *res = -1; }, nullptr);
        const bool playing = PlayInto((folder_.Path() / "child.pcm").string()) == 0 &&
                             dll_.GetPlayerMode() == MPEGDLL_MODE_PLAYING;
        std::exit(playing ? 0 : 2);
    }
    int status = 0;
    for (int i = 0; i < 500 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(10ms);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the child did not end";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the track was not playing at exit";
}

// A careless caller's callbacks call back into the library. Each such call is refused at once
// with "incorrect mode", on the caller's thread (Open, Close) and on the playing thread alike,
// and the track plays all the same. A library that waits on itself there never comes back, so
// the stream plays in a child process that the test kills after a while.
TEST_F(MpegDllExportsTest, ACallFromInsideAStreamCallbackIsRefused)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        static const std::vector<uint8_t> tone = ReadBytes(tone_);
        static size_t position = 0;
        static std::atomic<int> refused = 0;
        static std::atomic<int> accepted = 0;
        static const auto callBack = [] {
            const TMpegDllExports& dll = Library();
            (void)dll.GetPlayerMode();
            ++(dll.LastError() == MPEGDLL_INCORRECT_MODE ? refused : accepted);
            dll.Stop();
            ++(dll.LastError() == MPEGDLL_INCORRECT_MODE ? refused : accepted);
        };
        const auto open = [](void*, uint8_t* nonseekable, void** context) {
            callBack();
            *nonseekable = 0;
            *context = nullptr;
        };
        const auto close = [](void*, void*) { callBack(); };
        const auto restart = [](void*, void*, uint8_t* res) {
            callBack();
            position = 0;
            *res = 1;
        };
        const auto read = [](void*, void*, void* buffer, int32_t bytesToRead, int32_t* bytesRead, uint8_t* res) {
            callBack();
            const size_t count = std::min(static_cast<size_t>(bytesToRead), tone.size() - position);
            std::copy_n(tone.begin() + static_cast<ptrdiff_t>(position), count, static_cast<uint8_t*>(buffer));
            position += count;
            *bytesRead = static_cast<int32_t>(count);
            *res = 1;
        };
        const auto seek = [](void*, void*, int32_t distance, int32_t moveMethod, int32_t* res) {
            callBack();
            const int64_t base = moveMethod == 0 ? 0 : moveMethod == 1 ? static_cast<int64_t>(position)
                                                                       : static_cast<int64_t>(tone.size());
            const int64_t target = base + distance;
            const bool inside = target >= 0 && target <= static_cast<int64_t>(tone.size());
            position = inside ? static_cast<size_t>(target) : position;
            *res = inside ? static_cast<int32_t>(target) : -1;
        };
        const auto size = [](void*, void*, int32_t* res) {
            callBack();
            *res = static_cast<int32_t>(tone.size());
        };
        dll_.Open(nullptr, 1, open, close, restart, read, seek, size, nullptr);
        const bool opened = dll_.LastError() == MPEGDLL_OK;
        const bool played = opened && PlayInto((folder_.Path() / "child.pcm").string()) == 0 && WaitFor(endedFlag_);
        dll_.Close();
        std::exit(played && refused > 0 && accepted == 0 ? 0 : 2);
    }
    int status = 0;
    for (int i = 0; i < 1000 && waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(10ms);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the library waits on itself";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a call from a callback was not refused, or the track did not play";
}

// ALSA's null device takes samples as fast as they come. The library still plays in real time
// there: positions keep to the clock, a pause does not count as playing, and the track ends once
// it has had the time to be heard, not once it is decoded. Only lower bounds of time are checked,
// so that a slow machine cannot fail the test; how long Stop took is recorded.
TEST_F(MpegDllExportsTest, PlaysInRealTimeOnASinkThatTakesSamplesAtOnce)
{
    if (!RunningWithNullSound())
        return RunTestWithNullSound(folder_.Path() / "home");
    constexpr int kTrackMs = 2000;
    constexpr int kPauseMs = 600;
    OpenFile(tone_);
    dll_.SetOutputDevice(MPEGDLL_OUTPUT_SOUND, nullptr);
    const auto start = std::chrono::steady_clock::now();
    if (dll_.Play(0, 0, &ended_) != 0)
        GTEST_SKIP() << "ALSA's null device cannot be opened: are libout123's driver modules installed?";
    // How far the position runs ahead of the time that playing has taken. The time is taken after
    // the position, so that a delay between the two cannot make the position look ahead.
    int mostAheadMs = std::numeric_limits<int>::min();
    while (MillisecondsSince(start) < 400) {
        const int position = dll_.GetCurrentPos();
        mostAheadMs = std::max(mostAheadMs, position - MillisecondsSince(start));
        std::this_thread::sleep_for(20ms);
    }
    // The sound may run ahead of the listener by a short buffer and the chunk being decoded.
    EXPECT_LE(mostAheadMs, 300);

    dll_.Pause(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    dll_.Pause(1);
    ASSERT_TRUE(WaitFor(endedFlag_, 10s)) << "no end flag";
    const int playedOutMs = MillisecondsSince(start);
    // A track that played out at once, or whose pause counted as playing, ends at about 2 s.
    EXPECT_GE(playedOutMs, kTrackMs + kPauseMs - 400);

    dll_.Restart();
    std::this_thread::sleep_for(200ms);
    const auto stopping = std::chrono::steady_clock::now();
    dll_.Stop();
    const int stopMs = MillisecondsSince(stopping);
    EXPECT_EQ(dll_.GetPlayerMode(), MPEGDLL_MODE_STOPPED);
    EXPECT_EQ(PlayingThreads(), 0u);
    RecordProperty("played_out_ms", playedOutMs);
    RecordProperty("stop_ms", stopMs);
    std::cout << "played out after " << playedOutMs << " ms (the track " << kTrackMs << " ms, paused " << kPauseMs
              << " ms); stopped in " << stopMs << " ms\n";
}
#endif

TEST_F(MpegDllExportsTest, AStreamWithoutAudioIsClosedAgain)
{
    RecordingStream stream(ReadBytes(TestDataFile("music/corrupt.mp3")), true);
    stream.Open(dll_);
    EXPECT_EQ(dll_.LastError(), MPEGDLL_INPUT_ERROR);
    EXPECT_TRUE(stream.Calls().contains("close"));
    dll_.Open(nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(dll_.LastError(), MPEGDLL_INPUT_ERROR) << "no callbacks";
}

} // namespace
