#pragma once

#include <cstdint>

// When the steps of a transition are due: Delay apart, counted from the start of stepping rather
// than from the step before. A step that comes late, because drawing took long or the machine
// did not run the program for a while, is followed at once by the next until the schedule is
// met again, so a hiccup costs a few quick frames instead of lengthening the whole transition.
// Times are tick counts in milliseconds; unsigned arithmetic keeps them right across a wrap.
class TStepSchedule {
public:
    explicit TStepSchedule(uint32_t start) : due_(start) {}

    // Moves on to the next step, `delay` after the one just taken, and returns how long there is
    // until it is due at `now`: 0 when it is due already or late.
    [[nodiscard]] uint32_t NextStepIn(uint32_t delay, uint32_t now)
    {
        due_ += delay;
        const auto ahead = static_cast<int32_t>(due_ - now);
        return ahead > 0 ? static_cast<uint32_t>(ahead) : 0;
    }

private:
    uint32_t due_;
};
