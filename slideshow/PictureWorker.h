#pragma once

#include "platform/MainThread.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Reads one picture on a thread of its own for the main thread, which never waits for it. A
// decoder may take seconds, or far longer on a hostile file, and some decoders cannot be
// interrupted at all; the main thread has to stay free for input and painting, and a run has to
// end the moment it is asked to. So the main thread may give a worker up at any time: its result
// is dropped, the readers that can stop part-way are told to, and its thread is left to end on
// its own. The worker owns everything it uses (its work and what that captured, and the state it
// shares with the main thread), so nothing it touches goes away under it; only the main-thread
// service must outlive it, which is why a process whose worker still reads ends without tearing
// itself down (EndedWorkersJoined).
class TPictureWorker {
public:
    // What the work is given on the worker's thread. Copies share the worker's state.
    class TContext {
    public:
        // False once the worker is given up: a reader asks between rows or scans and stops.
        [[nodiscard]] bool KeepReading() const;
        // Runs `call` on the main thread and waits until it has run. Throws
        // platform::TPictureError when the worker is given up first: `call` then never runs.
        void RunOnMainThread(std::function<void()> call) const;

    private:
        friend class TPictureWorker;
        struct Shared;
        std::shared_ptr<Shared> shared_;
    };

    // What the work does on the worker's thread; an exception it throws is a failed reading.
    using TWork = std::function<void(const TContext&)>;
    // Runs on the main thread when the work has ended: true when it returned, false when it
    // threw. Never after the worker was given up.
    using TDone = std::function<void(bool succeeded)>;

    // Main thread: makes a worker that has not started yet.
    explicit TPictureWorker(platform::MainThread& mainThread);
    // Gives the worker up; never waits for its work.
    ~TPictureWorker();

    TPictureWorker(const TPictureWorker&) = delete;
    TPictureWorker& operator=(const TPictureWorker&) = delete;

    // The context the work will be given, for what is prepared on the main thread before Start.
    [[nodiscard]] TContext Context() const { return context_; }
    // Main thread, once: starts `work` on a new thread. Throws std::system_error when no thread
    // can be made.
    void Start(TWork work, TDone done);

    // Main thread: the work has ended and `done` has run, or the worker was given up.
    [[nodiscard]] bool Finished() const;
    // Main thread: `done` will not run, and the readers that can stop are told to.
    void GiveUp();
    // The processor time the worker's thread has used on its work so far: zero before it starts
    // and once its work has ended.
    [[nodiscard]] std::chrono::nanoseconds CpuTime() const;

    // Main thread, once the run's windows are gone: true when the work of every worker in the
    // process has ended, whose threads are then joined; false while one still reads. A program
    // must then end without running its destructors (_exit): the worker uses the main-thread
    // service, the picture loader and the libraries' own state, which those destructors free.
    [[nodiscard]] static bool EndedWorkersJoined();

    // The end of a run whose windows are gone and whose music has stopped, for a program's main
    // to return: `result` when every worker's work has ended. A picture that is still being
    // decoded is not waited for: a hostile file may keep a decoder busy for minutes, and whoever
    // ended the run expects the process gone the moment it asks. The process then ends at once
    // with `result`, once what it wrote is flushed, without the destructors from here on. Such a
    // run also makes no leak check in a sanitized build: a thread in the middle of a library call
    // holds memory that only looks lost.
    [[nodiscard]] static int EndOfRun(int result);

private:
    // The worker's thread: the work, then its end told to the main thread unless it was given up.
    static void RunWork(const TContext& context, TWork work);

    TContext context_;
    std::thread thread_;
};
