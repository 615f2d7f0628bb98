#pragma once

#include "settings/SaverSetting.h"

#include <cstdint>
#include <string>
#include <string_view>

// The input a full-screen saver watches, as far as its exit conditions care.
// Every other input (key releases, middle button, wheel) never ends the saver. The desktop's
// own screensaver is kept away by the running flag, not by input.
enum class TSaverInput : uint8_t {
    KeyDown,    // a key press, ordinary or system key
    MouseMove,
    ButtonDown, // left or right button
};

// What the saver does with one input.
struct TInputVerdict {
    bool tryToClose = false; // ask for the password (if any) and close
    bool handled = false;    // swallow the input so nothing under the saver sees it
};

// The exit conditions of a full-screen run, in plain terms so that they are tested without a
// window: which input ends the saver under which settings, and how many mouse moves are
// tolerated as jitter.
class TExitRules {
public:
    // Mouse moves tolerated between two ticks of the allowance timer.
    static constexpr int32_t kMouseMoveAllowance = 6;
    // The key code of Esc, the only exit when "OnlyEscKeyExit" is set.
    static constexpr int32_t kEscapeKey = 27;

    explicit TExitRules(const TSaverSetting& settings) : settings_(settings) {}

    // `key` is the Windows virtual key code of a KeyDown and is ignored otherwise.
    [[nodiscard]] TInputVerdict Judge(TSaverInput input, int32_t key = 0);

    // The allowance comes back at every timer tick and after every close attempt.
    void RestoreMouseMoveAllowance() { MouseMoveAllowance = kMouseMoveAllowance; }

    int32_t MouseMoveAllowance = kMouseMoveAllowance;

private:
    [[nodiscard]] bool KeyCloses(int32_t key) const;
    [[nodiscard]] bool MouseIgnored(bool enabledBySetting) const;
    [[nodiscard]] bool MoveUsesUpAllowance();

    const TSaverSetting& settings_;
};

// The author's closing message as the saver shows it once the run ends: every "$$" a line break,
// and the settings file's bytes read as display text (UTF-8).
[[nodiscard]] std::string ClosingMessageText(std::string_view nagText);
