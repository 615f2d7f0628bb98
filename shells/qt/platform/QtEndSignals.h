#pragma once

#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

namespace platform {

// Turns the signals that ask a program to end (SIGTERM from a screensaver daemon or the session,
// SIGINT from a terminal, SIGHUP when the terminal goes) into a call on the main thread, so that
// the run ends through its windows' own closing and releases everything as a user's ending does.
// The handler only writes the signal's number into a pipe that the event loop watches. One
// instance at a time; the previous handlers come back when it goes. Construct it on the main
// thread once the application object exists.
class QtEndSignals final {
public:
    // Throws std::system_error when the pipe cannot be made, std::logic_error when another
    // instance lives.
    QtEndSignals();
    QtEndSignals(const QtEndSignals&) = delete;
    QtEndSignals& operator=(const QtEndSignals&) = delete;
    ~QtEndSignals();

    // Called on the main thread once for each signal that arrives.
    std::function<void(int signalNumber)> OnSignal;

private:
    void Drain();

    int readEnd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[3] = {};
};

} // namespace platform
