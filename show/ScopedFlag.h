#pragma once

// Sets a flag for the lifetime of a scope and clears it however the scope ends, so an exception
// thrown by an event handler cannot leave the component believing it is still painting or
// stopping.
class TScopedFlag {
public:
    explicit TScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~TScopedFlag() { flag_ = false; }
    TScopedFlag(const TScopedFlag&) = delete;
    TScopedFlag& operator=(const TScopedFlag&) = delete;

private:
    bool& flag_;
};
