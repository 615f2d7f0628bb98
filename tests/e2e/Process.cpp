/*
 * Finds programs in PATH, builds a sealed environment for a child, and starts, polls and reaps
 * children through posix_spawn and waitpid. WaitForExit records the exit code once, and the
 * destructor relies on it to tell a reaped child from one it must still kill and reap. Every
 * timeout is stretched by SlowBuildAllowance.
 */
#include "Process.h"

#include "../CStrings.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A name holding a slash is returned as given; otherwise each PATH folder is tried in order, and
// an empty string means no executable match.
std::string FindInPath(const std::string& name)
{
    if (name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The `<=` lets the last folder be tried: for "/a:/b", start 0 finds colon 2 ("/a"), then
    // start 3 finds npos clamped to 5 ("/b"), then start 6 ends the loop.
    while (start <= folders.size()) {
        const size_t colon = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, colon - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return {};
}

} // namespace

bool ProgramInstalled(const std::string& name) { return !FindInPath(name).empty(); }

std::vector<std::string> PrivateEnvironment(const std::filesystem::path& folder, bool checkLeaks)
{
    const char* path = std::getenv("PATH");
    std::vector<std::string> environment = {"PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin"),
            "HOME=" + (folder / "home").string(),
            "XDG_CONFIG_HOME=" + (folder / "config").string(),
            "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (folder / "runtime" / "bus").string(),
            "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (folder / "runtime" / "no-system-bus").string()};
    for (const std::string name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* value = std::getenv(name.c_str());
        std::string options = value != nullptr ? value : "";
        // Appended after any inherited ASAN options, and given even when none were inherited.
        if (name == "ASAN_OPTIONS" && !checkLeaks)
            options += ":detect_leaks=0";
        if (!options.empty())
            environment.push_back(name + "=" + options);
    }
    return environment;
}

std::chrono::milliseconds SlowBuildAllowance(std::chrono::milliseconds timeout)
{
    // The factor is set by the build; with a factor of 3, 500 ms becomes 1500 ms.
    return timeout * IMAGESAVER_TEST_TIME_FACTOR;
}

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& workingFolder, int stdoutPipe, int stderrPipe)
{
    const std::string program = FindInPath(argv.at(0));
    if (program.empty())
        throw std::runtime_error("not installed: " + argv[0]);
    // The pointers point into these copies, which must live until posix_spawn returns.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment;
    const std::vector<char*> argPointers = CStringPointers(args);
    const std::vector<char*> envPointers = CStringPointers(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the child before exec, so a relative program such as "./Show" is
    // resolved inside workingFolder.
    posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (stdoutPipe >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutPipe, STDOUT_FILENO);
    if (stderrPipe >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrPipe, STDERR_FILENO);
    const int failed = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argPointers.data(),
                                     envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        throw std::runtime_error("cannot start " + program);
}

Process::~Process()
{
    // A recorded exit code means waitpid already reaped the child, so it is neither killed nor
    // waited for again.
    if (exitCode_ || pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::optional<int> Process::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + SlowBuildAllowance(timeout);
    // A zero timeout makes one WNOHANG check, which is how Running asks; later calls return the
    // cached code.
    while (!exitCode_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // Death by a signal is reported as 128 plus its number, the way a shell does: SIGKILL
            // (9) gives 137.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exitCode_;
}
