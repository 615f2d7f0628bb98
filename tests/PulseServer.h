#pragma once

#include "tests/CStrings.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A private PulseAudio server for the tests that meet a real sound server: one null sink, which
// plays in real time to nothing and whose sound can be recorded, and a socket in the test's
// folder that its clients reach through PULSE_SERVER=Address(). Stall() stops the server as a
// sound device that no longer answers would be; the server and the recorder are ended with the
// object, resumed first.
class PulseServer {
public:
    // The recording's format: what the null sink plays.
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    explicit PulseServer(const std::filesystem::path& folder) : folder_(folder)
    {
        std::filesystem::create_directories(folder_ / "runtime");
        std::filesystem::create_directories(folder_ / "home");
        ::chmod((folder_ / "runtime").c_str(), 0700);
        std::ofstream(folder_ / "default.pa") << "load-module module-native-protocol-unix auth-anonymous=1 socket="
                                              << (folder_ / "native").string() << "\n"
                                              << "load-module module-null-sink sink_name=recorded rate=" << kRate
                                              << " channels=" << kChannels << "\n"
                                              << "set-default-sink recorded\n";
        server_ = Spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "-F",
                         (folder_ / "default.pa").string()},
                        folder_ / "server.log");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server_ > 0 && !std::filesystem::exists(folder_ / "native") &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;
    ~PulseServer()
    {
        End(recorder_);
        if (server_ > 0)
            ::kill(server_, SIGCONT);
        End(server_);
    }

    // False when pulseaudio is not installed or its socket did not come up.
    [[nodiscard]] bool Running() const { return server_ > 0 && std::filesystem::exists(folder_ / "native"); }
    [[nodiscard]] pid_t Id() const { return server_; }
    // The value of PULSE_SERVER for its clients.
    [[nodiscard]] std::string Address() const { return "unix:" + (folder_ / "native").string(); }

    // Records what the sink plays, from the moment this returns, as 16-bit samples; silence
    // while nothing plays, so a sample's index tells its time.
    void StartRecording()
    {
        std::filesystem::remove(Recording());
        recorder_ = Spawn({"parec", "--server=" + Address(), "--device=recorded.monitor", "--raw", "--format=s16le",
                           "--rate=" + std::to_string(kRate), "--channels=" + std::to_string(kChannels),
                           "--latency-msec=10"},
                          Recording());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (RecordedBytes() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The sample frames recorded so far: where the sink has got to, the recorder's latency behind.
    [[nodiscard]] size_t RecordedFrames() const { return RecordedBytes() / (sizeof(int16_t) * kChannels); }

    // Ends the recording; its samples, channels interleaved.
    [[nodiscard]] std::vector<int16_t> StopRecording()
    {
        End(recorder_);
        std::ifstream in(Recording(), std::ios::binary);
        std::vector<int16_t> samples(RecordedBytes() / sizeof(int16_t));
        in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(int16_t)));
        return samples;
    }

    void Stall() const { ::kill(server_, SIGSTOP); }
    void Resume() const { ::kill(server_, SIGCONT); }

private:
    [[nodiscard]] std::filesystem::path Recording() const { return folder_ / "recording.raw"; }
    [[nodiscard]] size_t RecordedBytes() const
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(Recording(), error);
        return error ? 0 : static_cast<size_t>(size);
    }

    // Starts a program with a private home and runtime folder, its output into `output`.
    pid_t Spawn(std::vector<std::string> arguments, const std::filesystem::path& output) const
    {
        std::vector<std::string> environment = {"HOME=" + (folder_ / "home").string(),
                                                "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                                                "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string(),
                                                "PATH=/usr/local/bin:/usr/bin:/bin"};
        std::vector<char*> argv = CStringPointers(arguments);
        std::vector<char*> envp = CStringPointers(environment);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder_ / "errors.log").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t child = -1;
        if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            child = -1;
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }

    // Asks the program to end and waits for it; kills it if it does not end within a few seconds.
    static void End(pid_t& child)
    {
        if (child <= 0)
            return;
        ::kill(child, SIGTERM);
        int status = 0;
        for (int i = 0; i < 300 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (::waitpid(child, &status, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        child = -1;
    }

    std::filesystem::path folder_;
    pid_t server_ = -1;
    pid_t recorder_ = -1;
};
