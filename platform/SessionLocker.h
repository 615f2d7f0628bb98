#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The desktop session's screen locker, which asks for the user's password once it has locked the
// screen. The saver asks it to lock before closing, so that a password-protected saver does not
// hand an unlocked desktop to whoever touches the keyboard.
class SessionLocker {
public:
    enum class Outcome {
        Locked,   // a locker accepted the request
        Refused,  // a locker answered but would not lock
        NoLocker, // nothing answered that could lock this session
    };

    struct Result {
        Outcome outcome;
        // Why it was refused or why nobody answered, for the user; empty when locked.
        std::string reason;
    };

    virtual ~SessionLocker() = default;

    // Asks the session to lock now. `ownerWindow` is the window that asks (a window handle as
    // the system gives it, 0 for none): a locker that shows a dialog of its own puts it in front
    // of that window. Never blocks for long: a locker that does not answer in time counts as
    // absent.
    [[nodiscard]] virtual Result Lock(std::intptr_t ownerWindow) = 0;
    // Whether a locker would answer a Lock request, found out without locking.
    [[nodiscard]] virtual bool Answers() = 0;
};

} // namespace platform
