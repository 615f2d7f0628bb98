#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

// A child process for end-to-end tests. It is killed, if still running, when this goes.
class Process {
public:
    // Starts `argv[0]` (looked up in PATH) in `workingFolder` with exactly `environment`; its
    // standard output and error go to the given descriptors, where they are not -1.
    // Throws std::runtime_error when it cannot be started.
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& workingFolder = ".", int stdoutPipe = -1, int stderrPipe = -1);
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();

    // The exit code once the process has ended within `timeout`, stretched for this build by
    // SlowBuildAllowance, or nothing while it still runs.
    [[nodiscard]] std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    [[nodiscard]] bool Running() { return !WaitForExit(std::chrono::milliseconds(0)); }
    [[nodiscard]] pid_t Id() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Whether a program of that name is found in PATH.
[[nodiscard]] bool ProgramInstalled(const std::string& name);

// `timeout`, a wait that a plain build on a quiet machine meets with a wide margin, stretched by
// the factor that the build sets for its own speed: a sanitized program starts, draws and ends
// several times slower. Every wait of the end-to-end tests for the program to do something goes
// through here, so that a slow build is given fair time rather than a failure.
[[nodiscard]] std::chrono::milliseconds SlowBuildAllowance(std::chrono::milliseconds timeout);

// The environment of a program that a test starts in a world of its own below `folder`: the
// test's PATH, a private home, configuration and runtime folder ("home", "config", "runtime"),
// no session bus unless the test starts one in the runtime folder and never a system bus (whose
// logind would lock the host's own session), and the sanitizers' options the test was given. A
// sanitized program checks for leaks as the test was told to, unless `checkLeaks` is false.
[[nodiscard]] std::vector<std::string> PrivateEnvironment(const std::filesystem::path& folder, bool checkLeaks = true);
