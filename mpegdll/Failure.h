#pragma once

#include "mpegdll/mpegdll.h"

#include <cstdint>
#include <stdexcept>

namespace mpegdll {

// A request that went wrong, with the LastError code the exports report for it
// (MPEGDLL_INTERNAL_ERROR .. MPEGDLL_OUTPUT_ERROR).
class Failure : public std::runtime_error {
public:
    Failure(int32_t code, const char* what) : std::runtime_error(what), code_(code) {}

    [[nodiscard]] int32_t Code() const { return code_; }

private:
    int32_t code_;
};

} // namespace mpegdll
