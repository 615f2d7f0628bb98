// The sizes that coded HEVC and AV1 streams declare, read from parameter sets built bit by bit
// here, so that every branch of their syntax that moves the size fields is taken.
#include "show/readers/CodedSize.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BitWriter {
public:
    // The low `count` bits of `value`; a count over 64 writes zeros before them.
    BitWriter& Bits(uint64_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (bit_ == 0)
                bytes_.push_back(0);
            const uint64_t bit = i < 64 ? (value >> i) & 1u : 0;
            bytes_.back() |= static_cast<uint8_t>(bit << (7 - bit_));
            bit_ = (bit_ + 1) % 8;
        }
        return *this;
    }

    // Unsigned exponential-Golomb code.
    BitWriter& ExpGolomb(uint64_t value)
    {
        int length = 0;
        while ((value + 1) >> (length + 1) != 0)
            ++length;
        return Bits(0, length).Bits(value + 1, length + 1);
    }

    // Ones up to the next whole byte, as a parameter set ends.
    std::vector<uint8_t> Bytes()
    {
        if (bit_ != 0)
            Bits(0xff, 8 - bit_);
        return bytes_;
    }

private:
    std::vector<uint8_t> bytes_;
    int bit_ = 0;
};

// A sequence parameter set NAL unit, emulation prevention bytes inserted, after its 4-byte
// length as HEIF keeps it.
std::vector<uint8_t> HevcSps(int maxSubLayersMinus1, int chromaFormat, uint64_t width, uint64_t height)
{
    BitWriter bits;
    bits.Bits(0x4201, 16); // NAL unit type 33
    bits.Bits(0, 4).Bits(static_cast<uint64_t>(maxSubLayersMinus1), 3).Bits(1, 1);
    bits.Bits(0, 88).Bits(93, 8); // general profile, tier and level: mostly zeros
    for (int i = 0; i < maxSubLayersMinus1; ++i)
        bits.Bits(1, 1).Bits(static_cast<uint64_t>(i % 2), 1); // profile present, level on every other
    if (maxSubLayersMinus1 > 0)
        bits.Bits(0, 2 * (8 - maxSubLayersMinus1));
    for (int i = 0; i < maxSubLayersMinus1; ++i)
        bits.Bits(0, 88 + (i % 2 != 0 ? 8 : 0));
    bits.ExpGolomb(0).ExpGolomb(static_cast<uint64_t>(chromaFormat));
    if (chromaFormat == 3)
        bits.Bits(0, 1);
    bits.ExpGolomb(width).ExpGolomb(height).ExpGolomb(0);
    std::vector<uint8_t> escaped;
    int zeros = 0;
    for (const uint8_t byte : bits.Bytes()) {
        if (zeros >= 2 && byte <= 3) {
            escaped.push_back(3);
            zeros = 0;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        escaped.push_back(byte);
    }
    escaped.insert(escaped.begin(), {0, 0, static_cast<uint8_t>(escaped.size() >> 8), static_cast<uint8_t>(escaped.size())});
    return escaped;
}

std::vector<uint8_t> Joined(std::vector<uint8_t> first, const std::vector<uint8_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A sequence header OBU with its size field. The full form carries timing and decoder model
// information and two operating points, one of a level that has a tier.
std::vector<uint8_t> Av1SequenceHeader(bool reduced, uint64_t width, uint64_t height)
{
    BitWriter bits;
    bits.Bits(0, 3).Bits(reduced ? 1 : 0, 1).Bits(reduced ? 1 : 0, 1);
    if (reduced) {
        bits.Bits(8, 5);
    } else {
        bits.Bits(1, 1).Bits(1001, 32).Bits(60000, 32).Bits(1, 1).ExpGolomb(0); // timing info
        bits.Bits(1, 1).Bits(9, 5).Bits(90000, 32).Bits(23, 5).Bits(23, 5);     // decoder model, delays of 10 bits
        bits.Bits(1, 1).Bits(1, 5);                                             // display delays; two points
        bits.Bits(0x103, 12).Bits(12, 5).Bits(1, 1).Bits(1, 1).Bits(500, 10).Bits(500, 10).Bits(0, 1).Bits(1, 1).Bits(3, 4);
        bits.Bits(0x001, 12).Bits(4, 5).Bits(0, 1).Bits(0, 1);
    }
    bits.Bits(15, 4).Bits(15, 4).Bits(width - 1, 16).Bits(height - 1, 16);
    std::vector<uint8_t> unit = bits.Bytes();
    unit.insert(unit.begin(), {0x0a, static_cast<uint8_t>(unit.size())});
    return unit;
}

void ExpectSize(const std::optional<TCodedSize>& size, int64_t width, int64_t height)
{
    ASSERT_TRUE(size.has_value());
    EXPECT_EQ(size->width, width);
    EXPECT_EQ(size->height, height);
}

} // namespace

TEST(CodedSize, HevcSequenceParameterSets)
{
    ExpectSize(LargestHevcPicture(HevcSps(0, 1, 64, 32)), 64, 32);
    ExpectSize(LargestHevcPicture(HevcSps(3, 1, 8192, 4320)), 8192, 4320);
    ExpectSize(LargestHevcPicture(HevcSps(6, 3, 4000, 3000)), 4000, 3000);
    // Every parameter set counts, whichever the pictures use.
    ExpectSize(LargestHevcPicture(Joined(HevcSps(0, 1, 64, 8000), HevcSps(1, 1, 9000, 32))), 9000, 8000);
    // Other units are passed over; a cut-off set, or none at all, declares nothing.
    const std::vector<uint8_t> otherUnit = {0, 0, 0, 3, 0x40, 0x01, 0xff};
    ExpectSize(LargestHevcPicture(Joined(otherUnit, HevcSps(0, 1, 640, 480))), 640, 480);
    std::vector<uint8_t> cut = HevcSps(0, 1, 640, 480);
    cut.resize(12);
    cut[3] = 8;
    EXPECT_FALSE(LargestHevcPicture(cut).has_value());
    EXPECT_FALSE(LargestHevcPicture(otherUnit).has_value());
}

TEST(CodedSize, Av1SequenceHeaders)
{
    ExpectSize(LargestAv1Picture(Av1SequenceHeader(true, 1920, 1080)), 1920, 1080);
    ExpectSize(LargestAv1Picture(Av1SequenceHeader(false, 8192, 4320)), 8192, 4320);
    // A temporal delimiter before it, and a header without a size field running to the end.
    const std::vector<uint8_t> delimiter = {0x12, 0x00};
    ExpectSize(LargestAv1Picture(Joined(delimiter, Av1SequenceHeader(true, 64, 64))), 64, 64);
    std::vector<uint8_t> unsized = Av1SequenceHeader(false, 300, 200);
    unsized.erase(unsized.begin() + 1);
    unsized[0] = 0x08;
    ExpectSize(LargestAv1Picture(unsized), 300, 200);
    std::vector<uint8_t> cut = Av1SequenceHeader(false, 300, 200);
    cut.resize(8);
    cut[1] = 6;
    EXPECT_FALSE(LargestAv1Picture(cut).has_value());
    EXPECT_FALSE(LargestAv1Picture(delimiter).has_value());
}
