#include "show/readers/CodedSize.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Reads a bit string most significant bit first; reading past the end throws, which ends the
// parameter set being read.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint64_t Bits(int count)
    {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position_ >= bytes_.size() * 8)
                throw std::out_of_range("the parameter set ends early");
            value = value << 1 | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1u);
            ++position_;
        }
        return value;
    }

    void Skip(size_t count) { position_ += count; }

    // Unsigned exponential-Golomb code, as HEVC writes most of its numbers.
    uint64_t ExpGolomb()
    {
        int zeros = 0;
        while (Bits(1) == 0)
            if (++zeros > 32)
                throw std::out_of_range("an exponential-Golomb code is too long");
        return (uint64_t{1} << zeros) - 1 + Bits(zeros);
    }

private:
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
};

// The payload of a NAL unit without its emulation prevention bytes (the 3 in 00 00 03).
std::vector<uint8_t> RawPayload(std::span<const uint8_t> nal)
{
    std::vector<uint8_t> raw;
    raw.reserve(nal.size());
    int zeros = 0;
    for (const uint8_t byte : nal) {
        if (zeros >= 2 && byte == 3) {
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        raw.push_back(byte);
    }
    return raw;
}

// The general and sub-layer profile, tier and level: fixed-length fields, none of them needed.
void SkipProfileTierLevel(BitReader& bits, int maxSubLayersMinus1)
{
    bits.Skip(88 + 8);
    std::vector<bool> profilePresent, levelPresent;
    for (int i = 0; i < maxSubLayersMinus1; ++i) {
        profilePresent.push_back(bits.Bits(1) != 0);
        levelPresent.push_back(bits.Bits(1) != 0);
    }
    if (maxSubLayersMinus1 > 0)
        bits.Skip(2 * static_cast<size_t>(8 - maxSubLayersMinus1));
    for (int i = 0; i < maxSubLayersMinus1; ++i)
        bits.Skip((profilePresent[i] ? 88 : 0) + (levelPresent[i] ? 8 : 0));
}

// pic_width_in_luma_samples and pic_height_in_luma_samples of a sequence parameter set, given
// without its two-byte NAL unit header.
TCodedSize HevcSequenceSize(std::span<const uint8_t> payload)
{
    const std::vector<uint8_t> raw = RawPayload(payload);
    BitReader bits(raw);
    bits.Skip(4);
    const auto maxSubLayersMinus1 = static_cast<int>(bits.Bits(3));
    bits.Skip(1);
    SkipProfileTierLevel(bits, maxSubLayersMinus1);
    (void)bits.ExpGolomb(); // sps_seq_parameter_set_id
    if (bits.ExpGolomb() == 3) // chroma_format_idc
        bits.Skip(1);
    TCodedSize size;
    size.width = static_cast<int64_t>(bits.ExpGolomb());
    size.height = static_cast<int64_t>(bits.ExpGolomb());
    return size;
}

void KeepLarger(std::optional<TCodedSize>& largest, TCodedSize size)
{
    if (!largest)
        largest = size;
    largest->width = std::max(largest->width, size.width);
    largest->height = std::max(largest->height, size.height);
}

constexpr unsigned kHevcSequenceParameterSet = 33;

// AV1's little-endian base-128 numbers.
uint64_t Leb128(std::span<const uint8_t> bytes, size_t& position)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        if (position >= bytes.size())
            throw std::out_of_range("a size field ends early");
        const uint8_t byte = bytes[position++];
        value |= uint64_t{byte & 0x7fu} << (7 * i);
        if ((byte & 0x80) == 0)
            return value;
    }
    throw std::out_of_range("a size field is too long");
}

// max_frame_width_minus_1 + 1 and max_frame_height_minus_1 + 1 of a sequence header OBU's
// payload: every frame of the stream is at most that large.
TCodedSize Av1SequenceSize(std::span<const uint8_t> payload)
{
    BitReader bits(payload);
    bits.Skip(3 + 1); // seq_profile, still_picture
    if (bits.Bits(1) != 0) { // reduced_still_picture_header
        bits.Skip(5);
    } else {
        bool decoderModelInfo = false;
        int bufferDelayLength = 0;
        if (bits.Bits(1) != 0) { // timing_info_present_flag
            bits.Skip(32 + 32);
            if (bits.Bits(1) != 0) // equal_picture_interval
                (void)bits.ExpGolomb(); // num_ticks_per_picture_minus_1, uvlc
            decoderModelInfo = bits.Bits(1) != 0;
            if (decoderModelInfo) {
                bufferDelayLength = static_cast<int>(bits.Bits(5)) + 1;
                bits.Skip(32 + 5 + 5);
            }
        }
        const bool initialDisplayDelay = bits.Bits(1) != 0;
        const auto operatingPoints = static_cast<int>(bits.Bits(5)) + 1;
        for (int i = 0; i < operatingPoints; ++i) {
            bits.Skip(12);
            if (bits.Bits(5) > 7) // seq_level_idx
                bits.Skip(1);
            if (decoderModelInfo && bits.Bits(1) != 0)
                bits.Skip(2 * static_cast<size_t>(bufferDelayLength) + 1);
            if (initialDisplayDelay && bits.Bits(1) != 0)
                bits.Skip(4);
        }
    }
    const auto widthBits = static_cast<int>(bits.Bits(4)) + 1;
    const auto heightBits = static_cast<int>(bits.Bits(4)) + 1;
    TCodedSize size;
    size.width = static_cast<int64_t>(bits.Bits(widthBits)) + 1;
    size.height = static_cast<int64_t>(bits.Bits(heightBits)) + 1;
    return size;
}

constexpr unsigned kAv1SequenceHeader = 1;

} // namespace

std::optional<TCodedSize> LargestHevcPicture(std::span<const uint8_t> stream)
{
    std::optional<TCodedSize> largest;
    size_t position = 0;
    while (stream.size() - position >= 4) {
        const size_t length = size_t{stream[position]} << 24 | size_t{stream[position + 1]} << 16 |
                              size_t{stream[position + 2]} << 8 | stream[position + 3];
        position += 4;
        if (length > stream.size() - position)
            break;
        const std::span<const uint8_t> nal = stream.subspan(position, length);
        position += length;
        if (nal.size() < 2 || (nal[0] >> 1 & 0x3fu) != kHevcSequenceParameterSet)
            continue;
        try {
            KeepLarger(largest, HevcSequenceSize(nal.subspan(2)));
        } catch (const std::out_of_range&) {
            // A cut-off parameter set declares nothing the decoder could use either.
        }
    }
    return largest;
}

std::optional<TCodedSize> LargestAv1Picture(std::span<const uint8_t> stream)
{
    std::optional<TCodedSize> largest;
    size_t position = 0;
    while (position < stream.size()) {
        const uint8_t header = stream[position++];
        const unsigned type = header >> 3 & 0x0fu;
        if ((header & 0x04) != 0) // obu_extension_flag
            ++position;
        size_t length = stream.size() - std::min(position, stream.size());
        try {
            if ((header & 0x02) != 0) // obu_has_size_field
                length = static_cast<size_t>(Leb128(stream, position));
        } catch (const std::out_of_range&) {
            break; // a unit without a readable size ends the stream for the decoder too
        }
        if (position > stream.size() || length > stream.size() - position)
            break;
        try {
            if (type == kAv1SequenceHeader)
                KeepLarger(largest, Av1SequenceSize(stream.subspan(position, length)));
        } catch (const std::out_of_range&) {
            // A cut-off sequence header declares nothing the decoder could use either.
        }
        position += length;
    }
    return largest;
}
