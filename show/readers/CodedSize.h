#pragma once

#include <cstdint>
#include <optional>
#include <span>

// The size of the pictures that a coded HEVC or AV1 stream declares, read from its parameter
// sets before a decoder sees it. A HEIF file gives its picture's size twice: in the container,
// which the reader checks against the limits, and in the coded stream, which is what the
// decoder allocates for. A hostile file makes them disagree, so the stream's own word is checked
// too.
struct TCodedSize {
    int64_t width = 0;
    int64_t height = 0;
};

// The largest picture any sequence parameter set of `stream` declares: NAL units each after a
// 4-byte big-endian length, as HEIF stores them and hands them to the decoder. Nothing when the
// stream holds no sequence parameter set that can be read.
[[nodiscard]] std::optional<TCodedSize> LargestHevcPicture(std::span<const uint8_t> stream);

// The largest frame any sequence header of `stream` allows: AV1 open bitstream units one after
// another, each with its size field (the last one may run to the end without one). Nothing when
// the stream holds no sequence header that can be read.
[[nodiscard]] std::optional<TCodedSize> LargestAv1Picture(std::span<const uint8_t> stream);
