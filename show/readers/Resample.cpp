#include "show/readers/Resample.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace {

// Weights are fixed point with this many fraction bits; the weights of one target pixel add up
// to exactly 1 << kWeightBits, which is what keeps plain colours exact.
constexpr int kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;
// The horizontal pass keeps this many fraction bits for the vertical one.
constexpr int kCarryBits = 8;

// For every target position along one axis, the run of source positions it covers and their
// weights.
struct AxisWeights {
    std::vector<int32_t> first;   // first source position of target i
    std::vector<int32_t> offset;  // where target i's weights start in `weights`
    std::vector<uint32_t> weights;

    [[nodiscard]] int32_t Count(size_t i) const { return offset[i + 1] - offset[i]; }
};

// Target pixel i covers source interval [i * s / d, (i + 1) * s / d). Working in units of 1/d
// of a source pixel keeps every boundary an integer: target i is [i * s, (i + 1) * s) and
// source pixel j is [j * d, (j + 1) * d).
//
// Each weight is the difference of two rounded running totals of the coverage, so the weights
// of a target pixel add up to exactly 1 and none is negative, however many source pixels share
// it. (Rounding each weight alone and mending the sum afterwards fails beyond about 181:1, where
// the accumulated rounding error outgrows any single weight.)
AxisWeights WeightsFor(int32_t sourceLength, int32_t targetLength)
{
    const int64_t s = sourceLength;
    const int64_t d = targetLength;
    // The share of target pixel i's interval covered up to `covered` units, in weight units.
    const auto roundedShare = [s](int64_t covered) { return (covered * kWeightOne + s / 2) / s; };
    AxisWeights axis;
    axis.first.reserve(static_cast<size_t>(d));
    axis.offset.reserve(static_cast<size_t>(d) + 1);
    axis.offset.push_back(0);
    for (int64_t i = 0; i < d; ++i) {
        const int64_t begin = i * s;
        const int64_t end = begin + s;
        const int64_t firstSource = begin / d;
        const int64_t lastSource = (end - 1) / d;
        for (int64_t j = firstSource; j <= lastSource; ++j) {
            const int64_t coveredBefore = std::max(begin, j * d) - begin;
            const int64_t coveredAfter = std::min(end, (j + 1) * d) - begin;
            axis.weights.push_back(static_cast<uint32_t>(roundedShare(coveredAfter) - roundedShare(coveredBefore)));
        }
        axis.first.push_back(static_cast<int32_t>(firstSource));
        axis.offset.push_back(static_cast<int32_t>(axis.weights.size()));
    }
    return axis;
}

// One source row resampled horizontally, as 16-bit values with kCarryBits fraction bits.
void ResampleRow(const uint8_t* source, const AxisWeights& axis, std::vector<uint16_t>& out)
{
    constexpr uint32_t kRounding = 1u << (kWeightBits - kCarryBits - 1);
    for (size_t x = 0; x < axis.first.size(); ++x) {
        std::array<uint32_t, 3> sum{};
        const uint8_t* pixel = source + static_cast<size_t>(axis.first[x]) * 3;
        const uint32_t* weight = axis.weights.data() + axis.offset[x];
        for (int32_t k = 0; k < axis.Count(x); ++k, pixel += 3, ++weight)
            for (size_t c = 0; c < 3; ++c)
                sum[c] += *weight * pixel[c];
        for (size_t c = 0; c < 3; ++c)
            out[x * 3 + c] = static_cast<uint16_t>((sum[c] + kRounding) >> (kWeightBits - kCarryBits));
    }
}

// Keeps the horizontally resampled forms of the last two source rows asked for. Shrinking
// asks for every source row once or twice in a row, enlarging for a pair of rows many times, so
// two slots mean each source row is resampled once, and the rows are asked for in order: each
// request is for one of the two kept rows or for the next row of the source.
class RowCache {
public:
    RowCache(const TSourceRows& source, const AxisWeights& horizontal, size_t rowValues)
        : source_(source), horizontal_(horizontal)
    {
        for (Slot& slot : slots_)
            slot.values.resize(rowValues);
    }

    const std::vector<uint16_t>& Row(int32_t y)
    {
        for (const Slot& slot : slots_)
            if (slot.row == y)
                return slot.values;
        if (y != nextSourceRow_)
            throw std::logic_error("source rows are read once, in order");
        Slot& slot = slots_[next_];
        next_ ^= 1;
        ResampleRow(source_(), horizontal_, slot.values);
        slot.row = nextSourceRow_++;
        return slot.values;
    }

private:
    struct Slot {
        int32_t row = -1;
        std::vector<uint16_t> values;
    };
    const TSourceRows& source_;
    const AxisWeights& horizontal_;
    std::array<Slot, 2> slots_;
    size_t next_ = 0;
    int32_t nextSourceRow_ = 0;
};

} // namespace

gfx::Bitmap Resample(const gfx::Bitmap& source, int32_t width, int32_t height)
{
    if (width > 0 && height > 0 && source.IsEmpty())
        throw std::invalid_argument("cannot resample an empty bitmap");
    int32_t y = 0;
    return ResampleRows(source.Width(), source.Height(), [&] { return source.Row(y++); }, width, height);
}

gfx::Bitmap ResampleRows(int32_t sourceWidth, int32_t sourceHeight, const TSourceRows& source, int32_t width,
                         int32_t height)
{
    if (width <= 0 || height <= 0)
        return {};

    gfx::Bitmap target(width, height);
    const AxisWeights horizontal = WeightsFor(sourceWidth, width);
    const AxisWeights vertical = WeightsFor(sourceHeight, height);
    const size_t rowValues = static_cast<size_t>(width) * 3;
    RowCache rows(source, horizontal, rowValues);
    std::vector<uint32_t> sums(rowValues);
    constexpr int kShift = kWeightBits + kCarryBits;
    constexpr uint32_t kRounding = 1u << (kShift - 1);

    for (int32_t y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        const uint32_t* weight = vertical.weights.data() + vertical.offset[static_cast<size_t>(y)];
        for (int32_t k = 0; k < vertical.Count(static_cast<size_t>(y)); ++k, ++weight) {
            const std::vector<uint16_t>& values = rows.Row(vertical.first[static_cast<size_t>(y)] + k);
            for (size_t i = 0; i < rowValues; ++i)
                sums[i] += *weight * values[i];
        }
        uint8_t* out = target.Row(y);
        for (size_t i = 0; i < rowValues; ++i)
            out[i] = static_cast<uint8_t>((sums[i] + kRounding) >> kShift);
    }
    return target;
}
