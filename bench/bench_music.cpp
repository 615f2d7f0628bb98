// Two figures of the MPEG decoder library, driven through its exports as the music player
// drives it: the CPU it takes per second of a 128 kbit/s stereo MP3 decoded into the null output
// (a PCM file into /dev/null, which goes faster than real time, so the figure is CPU per second
// of audio, not per second of wall time), and its start latency, from Open until the first
// samples reach the output (a named pipe, whose first byte the benchmark waits for).
// It reports and never fails. The track is made at run time with sox and lame.

#include "mpegdll/mpegdll.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kTrackSeconds = 60;
constexpr int kLatencyRuns = 9;

struct Exports {
    decltype(&::init) init;
    decltype(&::Open) Open;
    decltype(&::SetOutputDevice) SetOutputDevice;
    decltype(&::Play) Play;
    decltype(&::Close) Close;
    decltype(&::LastError) LastError;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

bool Load(Exports& exports)
{
    void* library = dlopen(MPEGDLL_LIBRARY, RTLD_NOW);
    return library != nullptr && Bind(library, "init", exports.init) && Bind(library, "Open", exports.Open) &&
           Bind(library, "SetOutputDevice", exports.SetOutputDevice) && Bind(library, "Play", exports.Play) &&
           Bind(library, "Close", exports.Close) && Bind(library, "LastError", exports.LastError) &&
           exports.init() != 0;
}

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A chord with a little noise, so that the encoder has something to spend its bits on.
bool MakeTrack(const std::filesystem::path& folder, std::string& track)
{
    const std::string wav = (folder / "track.wav").string();
    track = (folder / "track.mp3").string();
    const std::string command = "sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth " + std::to_string(kTrackSeconds) +
                                " sine 220 sine 330 sine 440 whitenoise gain -12 && lame --quiet -b 128 --cbr '" +
                                wav + "' '" + track + "'";
    return std::system(command.c_str()) == 0;
}

void OpenFile(const Exports& dll, const std::string& track)
{
    dll.Open(track.c_str(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// CPU seconds per second of audio, or a negative value when the track did not play.
double CpuPerAudioSecond(const Exports& dll, const std::string& track)
{
    uint8_t ended = 0;
    OpenFile(dll, track);
    dll.SetOutputDevice(MPEGDLL_OUTPUT_PCM_FILE, "/dev/null");
    const double before = ProcessCpuSeconds();
    if (dll.Play(0, 0, &ended) != 0)
        return -1.0;
    while (__atomic_load_n(&ended, __ATOMIC_ACQUIRE) == 0)
        std::this_thread::sleep_for(5ms);
    const double cpu = ProcessCpuSeconds() - before;
    dll.Close();
    return cpu / kTrackSeconds;
}

// Milliseconds from Open until the first samples arrive in a named pipe, or a negative value.
double StartLatencyMs(const Exports& dll, const std::string& track, const std::filesystem::path& pipe)
{
    const int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    uint8_t ended = 0;
    const auto start = std::chrono::steady_clock::now();
    OpenFile(dll, track);
    dll.SetOutputDevice(MPEGDLL_OUTPUT_PCM_FILE, pipe.c_str());
    double ms = -1.0;
    if (dll.Play(0, 0, &ended) == 0) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, 5000) == 1)
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Empties the pipe until the library has written the track and closed its end.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        std::vector<char> buffer(65536);
        while (read(fd, buffer.data(), buffer.size()) > 0) {
        }
    }
    dll.Close();
    close(fd);
    return ms;
}

} // namespace

int main()
{
    Exports dll{};
    if (!Load(dll)) {
        std::fprintf(stderr, "bench_music: cannot load %s\n", MPEGDLL_LIBRARY);
        return 1;
    }
    char pattern[] = "/tmp/bench-music-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::filesystem::path folder = pattern;
    std::string track;
    if (!MakeTrack(folder, track)) {
        std::fprintf(stderr, "bench_music: sox and lame are needed to make the track\n");
        std::filesystem::remove_all(folder);
        return 1;
    }

    std::printf("CPU per second of 128 kbit/s stereo MP3 decoded into the null output (goal: under 1 %% of one core)\n");
    for (int run = 0; run < 3; ++run) {
        const double share = CpuPerAudioSecond(dll, track);
        if (share < 0)
            std::printf("  the track did not play (LastError %d)\n", dll.LastError());
        else
            std::printf("  %.2f ms per second of audio: %.3f %% of one core\n", share * 1000.0, share * 100.0);
    }

    const std::filesystem::path pipe = folder / "pcm.fifo";
    mkfifo(pipe.c_str(), 0600);
    std::vector<double> latencies;
    for (int run = 0; run < kLatencyRuns; ++run)
        latencies.push_back(StartLatencyMs(dll, track, pipe));
    std::sort(latencies.begin(), latencies.end());
    std::printf("start latency, Open to the first samples written\n");
    std::printf("  median %.2f ms, fastest %.2f ms, slowest %.2f ms of %d runs\n", latencies[kLatencyRuns / 2],
        latencies.front(), latencies.back(), kLatencyRuns);

    std::filesystem::remove_all(folder);
    return 0;
}
