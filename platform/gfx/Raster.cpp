#include "platform/gfx/Raster.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

// Scaled rows are put together sixteen bytes at a time with SSSE3's byte shuffle where the
// processor has it. The build targets processors without it, so only the function that uses it
// is compiled for it, and it is called only after asking the processor.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define IMAGESAVER_SHUFFLE_ROWS 1
#define IMAGESAVER_SHUFFLE_TARGET __attribute__((target("ssse3")))
#else
#define IMAGESAVER_SHUFFLE_ROWS 0
#endif

// Scaled copies sample by nearest neighbour, each axis on its own. Destination pixel number i
// along an axis (counted from the destination's origin, 0 <= i < |extent|) takes source pixel
//
//     source.start + (i * sourceLength) div |extent|
//
// so the first destination pixel always shows the first source pixel, and the origin stays the
// reference even when the destination is partly clipped away. Enlarging by 2 / 5 repeats the
// source pixels as 0 0 0 1 1; shrinking by 2 keeps the even pixels 0 2 4 ...
//
// A negative extent runs that axis backwards from the origin: a width of -w from origin x covers
// the destination columns x - w + 1 .. x, with column x showing the source's first column and
// column x - w + 1 its last. A positive width w covers x .. x + w - 1 as usual.
//
// A source rectangle reaching past the source bitmap is first cut to it, and what remains is
// scaled onto the whole destination; pixels from outside the source never appear.

namespace gfx {

namespace {

constexpr size_t kPixelBytes = Bitmap::kBytesPerPixel;

size_t ByteOffset(int64_t x)
{
    return static_cast<size_t>(x) * kPixelBytes;
}

// One axis of a scaled copy: the destination pixels that are visible in the target, and the
// source pixel each of them shows.
struct AxisMap {
    int64_t first = 0; // first visible destination pixel
    int64_t last = 0;  // one past the last visible destination pixel
    int64_t origin = 0;
    int64_t extent = 0;     // signed destination extent
    int64_t sourceStart = 0;
    int64_t sourceLength = 0;

    [[nodiscard]] bool IsEmpty() const { return first >= last; }
    [[nodiscard]] bool IsOneToOne() const { return extent == sourceLength; }

    [[nodiscard]] int64_t SourceFor(int64_t destination) const
    {
        const int64_t step = extent > 0 ? destination - origin : origin - destination;
        const int64_t magnitude = extent > 0 ? extent : -extent;
        return sourceStart + step * sourceLength / magnitude;
    }
};

AxisMap MapAxis(int64_t origin, int64_t extent, int64_t targetLength, int64_t sourceStart,
                int64_t sourceLength)
{
    AxisMap axis;
    axis.origin = origin;
    axis.extent = extent;
    axis.sourceStart = sourceStart;
    axis.sourceLength = sourceLength;
    const int64_t low = extent > 0 ? origin : origin + extent + 1;
    const int64_t high = extent > 0 ? origin + extent : origin + 1;
    axis.first = std::max<int64_t>(low, 0);
    axis.last = std::min(high, targetLength);
    return axis;
}

// The byte offset in a source row of the source pixel that each visible destination column shows.
std::vector<size_t> ColumnOffsets(const AxisMap& columns)
{
    std::vector<size_t> offsets;
    offsets.reserve(static_cast<size_t>(columns.last - columns.first));
    for (int64_t x = columns.first; x < columns.last; ++x)
        offsets.push_back(ByteOffset(columns.SourceFor(x)));
    return offsets;
}

// A scaled row reads part of a source row and then jumps to the next: the processor's own
// prefetching, which follows runs of addresses, starts afresh at every row and waits for the
// first lines of each. So each row asks for the bytes the next row will read, as it reads its own.
// `upcomingRow` is the source row of the next destination row.
void Prefetch(const uint8_t* upcomingRow, size_t offset)
{
    __builtin_prefetch(upcomingRow + offset);
}

void GatherPixels(uint8_t* destination, const uint8_t* sourceRow, const uint8_t* upcomingRow,
                  std::span<const size_t> offsets)
{
    for (const size_t offset : offsets) {
        std::memcpy(destination, sourceRow + offset, kPixelBytes);
        Prefetch(upcomingRow, offset);
        destination += kPixelBytes;
    }
}

// A scaled row put together in groups of five destination pixels, fifteen bytes. When the
// sources of a group lie within sixteen bytes of a row, as they do wherever a row is enlarged or
// mirrored without shrinking, the group is one load, one byte shuffle and one store. A row shrunk
// to no less than about a third of its width has groups whose sources span up to forty-eight
// bytes; there each group reads two or three sixteen-byte pieces, shuffles each and joins them.
// The column map is the same for every row, so the shuffles are worked out once per copy. A row
// shrunk further has groups whose sources lie further apart still; from the first of them on the
// row is gathered.
class GroupedRow {
public:
    static constexpr size_t kGroupPixels = 5;
    static constexpr size_t kGroupBytes = kGroupPixels * kPixelBytes;
    static constexpr size_t kVectorBytes = 16;
    static constexpr size_t kMostVectors = 3;

    // `sourceReach`: how many bytes from the start of any source row may be read, padding
    // included.
    GroupedRow(std::vector<size_t> offsets, size_t sourceReach)
        : offsets_(std::move(offsets))
    {
        // Every group of a row reads as many pieces as its widest group needs, so that the loop
        // over the groups does not branch.
        size_t shuffledGroups = 0;
        for (; shuffledGroups < offsets_.size() / kGroupPixels; ++shuffledGroups) {
            const size_t vectors = VectorsFor(GroupOffsets(shuffledGroups));
            if (vectors > kMostVectors || vectors * kVectorBytes > sourceReach)
                break;
            vectors_ = std::max(vectors_, vectors);
        }
        // The store of a group's sixteen bytes reaches one byte into the next group, which then
        // writes it again; the last group of the row has no next one and is gathered instead.
        if (shuffledGroups * kGroupPixels == offsets_.size() && shuffledGroups > 0)
            --shuffledGroups;
        for (size_t group = 0; group < shuffledGroups; ++group)
            AddShuffle(GroupOffsets(group), sourceReach);
    }

    // Writes the row that `sourceRow` gives at `destination`, and asks for the parts of
    // `upcomingRow` that the next row will read.
    void Draw(uint8_t* destination, const uint8_t* sourceRow, const uint8_t* upcomingRow) const
    {
        size_t shuffled = 0;
#if IMAGESAVER_SHUFFLE_ROWS
        if (CanShuffle()) {
            if (vectors_ == 1)
                ShuffleGroups<1>(destination, sourceRow, upcomingRow);
            else if (vectors_ == 2)
                ShuffleGroups<2>(destination, sourceRow, upcomingRow);
            else
                ShuffleGroups<3>(destination, sourceRow, upcomingRow);
            shuffled = bases_.size() * kGroupPixels;
        }
#endif
        GatherPixels(destination + ByteOffset(static_cast<int64_t>(shuffled)), sourceRow, upcomingRow,
                     std::span<const size_t>(offsets_).subspan(shuffled));
    }

private:
    using Shuffle = std::array<uint8_t, kVectorBytes>;
    // A shuffle index with its top bit set writes a zero byte.
    static constexpr uint8_t kZeroByte = 0x80;

    [[nodiscard]] std::span<const size_t> GroupOffsets(size_t group) const
    {
        return std::span<const size_t>(offsets_).subspan(group * kGroupPixels, kGroupPixels);
    }

    // How many sixteen-byte pieces hold the sources of a group.
    static size_t VectorsFor(std::span<const size_t> pixels)
    {
        const auto [low, high] = std::minmax_element(pixels.begin(), pixels.end());
        return (*high + kPixelBytes - *low + kVectorBytes - 1) / kVectorBytes;
    }

    // One shuffle per piece: each takes the group's bytes that lie in its piece and zeroes the
    // rest, so the pieces' results join by a bitwise or.
    void AddShuffle(std::span<const size_t> pixels, size_t sourceReach)
    {
        // Near the end of the row the pieces are read from a little further back.
        const size_t base = std::min(*std::min_element(pixels.begin(), pixels.end()),
                                     sourceReach - vectors_ * kVectorBytes);
        bases_.push_back(base);
        for (size_t vector = 0; vector < vectors_; ++vector) {
            Shuffle& shuffle = shuffles_.emplace_back();
            for (size_t i = 0; i < kVectorBytes; ++i) {
                // The sixteenth byte, which the next group writes again, repeats the fifteenth.
                const size_t byte = std::min(i, kGroupBytes - 1);
                const size_t position = pixels[byte / kPixelBytes] - base + byte % kPixelBytes;
                const bool inPiece = position / kVectorBytes == vector;
                shuffle[i] = inPiece ? static_cast<uint8_t>(position % kVectorBytes) : kZeroByte;
            }
        }
    }

#if IMAGESAVER_SHUFFLE_ROWS
    // The shuffle needs SSSE3, which the build does not assume; the processor is asked once.
    static bool CanShuffle()
    {
        static const bool available = __builtin_cpu_supports("ssse3");
        return available;
    }

    template <size_t kVectors>
    IMAGESAVER_SHUFFLE_TARGET void ShuffleGroups(uint8_t* destination, const uint8_t* sourceRow,
                                                 const uint8_t* upcomingRow) const
    {
        const size_t* base = bases_.data();
        const Shuffle* shuffle = shuffles_.data();
        const size_t groups = bases_.size();
        for (size_t group = 0; group < groups; ++group, destination += kGroupBytes, shuffle += kVectors) {
            const uint8_t* source = sourceRow + base[group];
            Prefetch(upcomingRow, base[group]);
            __m128i joined = _mm_setzero_si128();
            for (size_t vector = 0; vector < kVectors; ++vector) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + vector * kVectorBytes));
                const __m128i order = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle[vector].data()));
                joined = _mm_or_si128(joined, _mm_shuffle_epi8(bytes, order));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), joined);
        }
    }
#endif

    std::vector<size_t> offsets_;
    size_t vectors_ = 1;            // sixteen-byte pieces read for each shuffling group
    std::vector<size_t> bases_;     // where each shuffling group's first source piece starts
    std::vector<Shuffle> shuffles_; // for each group and piece, which bytes make up the group
};

void ScaledCopy(Bitmap& target, const AxisMap& columns, const AxisMap& rows, const Bitmap& source)
{
    if (columns.IsEmpty() || rows.IsEmpty())
        return;
    const bool straightRows = columns.IsOneToOne() && columns.extent > 0;
    const GroupedRow scaledRow(straightRows ? std::vector<size_t>() : ColumnOffsets(columns),
                               static_cast<size_t>(source.Stride()));
    const size_t rowBytes = ByteOffset(columns.last - columns.first);
    const size_t destinationOffset = ByteOffset(columns.first);
    const size_t straightSourceOffset = ByteOffset(columns.SourceFor(columns.first));

    // Rows that repeat the source row just drawn are copies of the destination row above, the
    // common case when enlarging vertically.
    int64_t previousSourceRow = -1;
    const uint8_t* previousRow = nullptr;
    for (int64_t y = rows.first; y < rows.last; ++y) {
        uint8_t* destination = target.Row(static_cast<int32_t>(y)) + destinationOffset;
        const int64_t sourceRow = rows.SourceFor(y);
        if (sourceRow == previousSourceRow)
            std::memcpy(destination, previousRow, rowBytes);
        else if (straightRows)
            std::memcpy(destination, source.Row(static_cast<int32_t>(sourceRow)) + straightSourceOffset,
                        rowBytes);
        else
            scaledRow.Draw(destination, source.Row(static_cast<int32_t>(sourceRow)),
                           source.Row(static_cast<int32_t>(rows.SourceFor(std::min(y + 1, rows.last - 1)))));
        previousSourceRow = sourceRow;
        previousRow = destination;
    }
}

// Whether the bitmap's rows follow one another without padding and `reach` spans them whole, so
// that a run of whole rows is one block of memory.
bool HoldsRowsBackToBack(const Bitmap& bitmap, const Rect& reach)
{
    return static_cast<size_t>(bitmap.Stride()) == ByteOffset(bitmap.Width()) && reach.left == 0 &&
           reach.right == bitmap.Width();
}

// The same columns of a few rows of two bitmaps: the part of one box that a copy works on.
struct BoxRows {
    uint8_t* target;
    size_t targetStride;
    const uint8_t* source;
    size_t sourceStride;
    int32_t rows;
    size_t bytes; // in each row, at least one
};

// memcpy for the short runs a region of narrow boxes is made of: a call to the library's memcpy
// costs more than copying a five-pixel box itself. Two overlapping moves cover any length between
// one and two move sizes, and the move size is chosen once for all the rows.
void CopyBoxRows(const BoxRows& box)
{
    const auto copyRows = [&box](auto copyRow) {
        uint8_t* target = box.target;
        const uint8_t* source = box.source;
        for (int32_t row = 0; row < box.rows; ++row, target += box.targetStride, source += box.sourceStride)
            copyRow(target, source);
    };
    const size_t count = box.bytes;
    const auto copyOverlapping = [&]<size_t kMove>() {
        copyRows([count](uint8_t* target, const uint8_t* source) {
            std::memcpy(target, source, kMove);
            std::memcpy(target + count - kMove, source + count - kMove, kMove);
        });
    };
    if (count > 32)
        copyRows([count](uint8_t* target, const uint8_t* source) { std::memcpy(target, source, count); });
    else if (count >= 16)
        copyOverlapping.operator()<16>();
    else if (count >= 8)
        copyOverlapping.operator()<8>();
    else if (count >= 4)
        copyOverlapping.operator()<4>();
    else if (count >= 2)
        copyOverlapping.operator()<2>();
    else
        copyOverlapping.operator()<1>();
}

// A band of many narrow boxes, such as a comb's, costs a few instructions per box in every row,
// which comes to several times the cost of copying the row whole. Where the boxes cover a good
// part of their row, the band is copied instead as one run per row through a byte mask that is
// worked out once per band: every byte of the run is written, those outside the boxes with the
// value they already hold, sixteen bytes at a time with no branches. A wide box among them, such
// as a woven comb's crossing band, is copied on its own, since blending reads three streams where
// a copy reads one. One mask serves every band of a draw, so that its memory is allocated once.
class BandMask {
public:
    // Bands with fewer boxes or rows than these, or whose boxes cover less than half of the run
    // from their first to their last, are copied box by box. Building the mask costs about as
    // much as blending a row, which a woven comb's bands of five rows do not win back.
    static constexpr size_t kFewestBoxes = 8;
    static constexpr int32_t kFewestRows = 8;
    // Boxes at least this many pixels wide are copied rather than blended.
    static constexpr int32_t kWideBox = 32;

    [[nodiscard]] static bool Suits(std::span<const Rect> band, int32_t left, int32_t right, int32_t rows)
    {
        if (band.size() < kFewestBoxes || rows < kFewestRows)
            return false;
        int64_t covered = 0;
        for (const Rect& box : band)
            covered += std::max(std::min(box.right, right) - std::max(box.left, left), 0);
        const int64_t run = int64_t{std::min(band.back().right, right)} - std::max(band.front().left, left);
        return covered > 0 && 2 * covered >= run;
    }

    // Sets the mask to the band's boxes between columns `left` and `right`, for a band that Suits.
    void Build(std::span<const Rect> band, int32_t left, int32_t right)
    {
        first_ = std::max(band.front().left, left);
        length_ = ByteOffset(std::min(band.back().right, right) - first_);
        // Each run of the mask, box or gap, is written in whole vectors from its start; the part
        // of the last vector that reaches past the run is written again by the next run, and past
        // the last run into the spare vector at the end.
        mask_.resize(length_ + sizeof(Bytes));
        pieces_.clear();
        size_t written = 0;
        for (const Rect& box : band) {
            const int32_t from = std::max(box.left, left);
            const int32_t to = std::min(box.right, right);
            if (from >= to)
                continue;
            written = FillRun(written, ByteOffset(from - first_), kKeep);
            written = FillRun(written, ByteOffset(to - first_), kTake);
            AddPiece(ByteOffset(from - first_), ByteOffset(to - first_), to - from < kWideBox);
        }
        FillRun(written, length_, kKeep);
    }

    void Draw(uint8_t* targetRow, const uint8_t* sourceRow) const
    {
        uint8_t* target = targetRow + ByteOffset(first_);
        const uint8_t* source = sourceRow + ByteOffset(first_);
        for (const Piece& piece : pieces_) {
            if (piece.blended)
                Blend(target + piece.from, source + piece.from, mask_.data() + piece.from, piece.to - piece.from);
            else
                std::memcpy(target + piece.from, source + piece.from, piece.to - piece.from);
        }
    }

private:
    // Sixteen bytes that the compiler moves and combines as one vector.
    using Bytes = uint8_t __attribute__((vector_size(16)));
    static constexpr uint8_t kTake = 0xFF; // the byte comes from the source
    static constexpr uint8_t kKeep = 0x00; // the target's byte stays

    // Bytes `from` to `to` of the run, either a wide box copied or narrow boxes and the gaps
    // between them blended.
    struct Piece {
        size_t from;
        size_t to;
        bool blended;
    };

    // Narrow boxes join the blended piece before them, gap included.
    void AddPiece(size_t from, size_t to, bool narrow)
    {
        if (narrow && !pieces_.empty() && pieces_.back().blended)
            pieces_.back().to = to;
        else
            pieces_.push_back({from, to, narrow});
    }

    static void Blend(uint8_t* __restrict target, const uint8_t* __restrict source, const uint8_t* __restrict mask,
                      size_t length)
    {
        size_t i = 0;
        for (; i + sizeof(Bytes) <= length; i += sizeof(Bytes)) {
            Bytes from;
            Bytes to;
            Bytes take;
            std::memcpy(&from, source + i, sizeof(Bytes));
            std::memcpy(&to, target + i, sizeof(Bytes));
            std::memcpy(&take, mask + i, sizeof(Bytes));
            to = (from & take) | (to & ~take);
            std::memcpy(target + i, &to, sizeof(Bytes));
        }
        for (; i < length; ++i)
            target[i] = static_cast<uint8_t>((source[i] & mask[i]) | (target[i] & ~mask[i]));
    }

    // Writes `value` from mask byte `from` to `to`, and returns `to`.
    size_t FillRun(size_t from, size_t to, uint8_t value)
    {
        const Bytes fill = Bytes{} + value;
        for (size_t i = from; i < to; i += sizeof(Bytes))
            std::memcpy(mask_.data() + i, &fill, sizeof(Bytes));
        return to;
    }

    int32_t first_ = 0;  // the first column of the run
    size_t length_ = 0;  // the run's length in bytes
    std::vector<uint8_t> mask_;
    std::vector<Piece> pieces_;
};

// The shared body of the two scaled copies; extents are 64-bit because a destination rectangle
// such as (-2^31, 0, 2^31 - 1, 1) is wider than a 32-bit width.
void CopyFromOrigin(Bitmap& target, int64_t x, int64_t y, int64_t width, int64_t height,
                    const Bitmap& source, const Rect& source_rect)
{
    const Rect from = source_rect.Intersected(source.Bounds());
    if (width == 0 || height == 0 || from.IsEmpty())
        return;
    ScaledCopy(target, MapAxis(x, width, target.Width(), from.left, from.Width()),
               MapAxis(y, height, target.Height(), from.top, from.Height()), source);
}

} // namespace

void Fill(Bitmap& target, const Rect& area, ColorRef color)
{
    const Rect clipped = area.Intersected(target.Bounds());
    if (clipped.IsEmpty())
        return;
    const size_t rowBytes = ByteOffset(clipped.Width());
    uint8_t* first = target.Row(clipped.top) + ByteOffset(clipped.left);
    FillPixels(first, clipped.Width(), color);
    for (int32_t y = clipped.top + 1; y < clipped.bottom; ++y)
        std::memcpy(target.Row(y) + ByteOffset(clipped.left), first, rowBytes);
}

void Draw(Bitmap& target, Point at, const Bitmap& source)
{
    if (source.IsEmpty())
        return;
    // 64-bit corners: a position near the end of the 32-bit range must clip, not wrap.
    const int64_t left = std::max<int64_t>(at.x, 0);
    const int64_t top = std::max<int64_t>(at.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{at.x} + source.Width(), target.Width());
    const int64_t bottom = std::min<int64_t>(int64_t{at.y} + source.Height(), target.Height());
    if (left >= right || top >= bottom)
        return;
    const size_t rowBytes = ByteOffset(right - left);
    const size_t sourceOffset = ByteOffset(left - at.x);
    for (int64_t y = top; y < bottom; ++y) {
        std::memcpy(target.Row(static_cast<int32_t>(y)) + ByteOffset(left),
                    source.Row(static_cast<int32_t>(y - at.y)) + sourceOffset, rowBytes);
    }
}

void DrawWhole(Bitmap& target, const Bitmap& source)
{
    Draw(target, {0, 0}, source);
}


void StretchCopy(Bitmap& target, int32_t x, int32_t y, int32_t width, int32_t height,
                 const Bitmap& source, const Rect& source_rect)
{
    CopyFromOrigin(target, x, y, width, height, source, source_rect);
}

void CopyScaled(Bitmap& target, const Rect& dest, const Bitmap& source, const Rect& source_rect)
{
    if (dest.IsEmpty())
        return;
    CopyFromOrigin(target, dest.left, dest.top, int64_t{dest.right} - dest.left,
                   int64_t{dest.bottom} - dest.top, source, source_rect);
}

void TileDraw(Bitmap& target, const Rect& area, const Bitmap& tile)
{
    if (tile.IsEmpty())
        return;
    const int64_t tileWidth = tile.Width();
    const int64_t tileHeight = tile.Height();
    const int64_t lastColumn = (int64_t{area.right} - area.left) / tileWidth;
    const int64_t lastRow = (int64_t{area.bottom} - area.top) / tileHeight;
    // Only the tiles that can reach the target are drawn, so a huge area costs no more than the
    // target's size. A tile starting at left + n * size reaches the target when it ends past 0
    // and starts before the target's far edge.
    const auto firstVisible = [](int64_t start, int64_t size) {
        return start + size > 0 ? int64_t{0} : (-start - size) / size + 1;
    };
    const auto lastVisible = [](int64_t start, int64_t size, int64_t limit) {
        return start >= limit ? int64_t{-1} : (limit - 1 - start) / size;
    };
    const int64_t columnEnd = std::min(lastColumn, lastVisible(area.left, tileWidth, target.Width()));
    const int64_t rowEnd = std::min(lastRow, lastVisible(area.top, tileHeight, target.Height()));
    for (int64_t row = firstVisible(area.top, tileHeight); row <= rowEnd; ++row) {
        for (int64_t column = firstVisible(area.left, tileWidth); column <= columnEnd; ++column) {
            Draw(target,
                 {static_cast<int32_t>(area.left + tileWidth * column),
                  static_cast<int32_t>(area.top + tileHeight * row)},
                 tile);
        }
    }
}

void DrawClipped(Bitmap& target, const Bitmap& source, const Region& clip)
{
    // A box's bounds and the size of its copy are worked out once for a few rows at a time, which
    // a comb's bands of five rows take in one go. A taller band goes down in groups of that many
    // rows, so that a band of many narrow boxes is still read and written close to address order
    // rather than one narrow column at a time down the whole band.
    constexpr int32_t kRowsPerBoxCopy = 8;
    const Rect reach = target.Bounds().Intersected(source.Bounds());
    if (reach.IsEmpty())
        return; // an empty bitmap has no rows to copy
    const bool unpadded = HoldsRowsBackToBack(target, reach) && HoldsRowsBackToBack(source, reach);
    BandMask mask;
    clip.ForEachBand([&](std::span<const Rect> band) {
        const int32_t top = std::max(band.front().top, reach.top);
        const int32_t bottom = std::min(band.front().bottom, reach.bottom);
        if (top >= bottom)
            return;
        // A band that spans whole rows of unpadded bitmaps is one block of memory.
        if (unpadded && band.size() == 1 && band.front().left <= reach.left && band.front().right >= reach.right) {
            std::memcpy(target.Row(top), source.Row(top), static_cast<size_t>(target.Stride()) * (bottom - top));
            return;
        }
        if (BandMask::Suits(band, reach.left, reach.right, bottom - top)) {
            mask.Build(band, reach.left, reach.right);
            for (int32_t y = top; y < bottom; ++y)
                mask.Draw(target.Row(y), source.Row(y));
            return;
        }
        for (int32_t groupTop = top; groupTop < bottom; groupTop += kRowsPerBoxCopy) {
            const int32_t groupBottom = std::min(groupTop + kRowsPerBoxCopy, bottom);
            for (const Rect& box : band) {
                const int32_t left = std::max(box.left, reach.left);
                const int32_t right = std::min(box.right, reach.right);
                if (left >= right)
                    continue;
                const size_t offset = ByteOffset(left);
                CopyBoxRows({target.Row(groupTop) + offset, static_cast<size_t>(target.Stride()),
                             source.Row(groupTop) + offset, static_cast<size_t>(source.Stride()),
                             groupBottom - groupTop, ByteOffset(right - left)});
            }
        }
    });
}

} // namespace gfx
