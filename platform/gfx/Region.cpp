#include "platform/gfx/Region.h"

#include "platform/gfx/MulDiv.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <limits>

// How a region is stored
// ----------------------
// A region is a list of disjoint half-open boxes (left <= x < right, top <= y < bottom) grouped
// in horizontal bands. The boxes of one band share their top and bottom; bands are sorted from
// top to bottom and never overlap; inside a band the boxes run from left to right with a gap
// between any two. Two bands that touch vertically always hold different boxes, otherwise they
// are merged into one. So every set of pixels has exactly one representation, and two regions
// are equal exactly when their box lists are.
//
//     y=0   +-----+    +--+        band 1, rows 0..1:  [0,6)  [10,13)
//           |     |    |  |
//     y=2   +-----+----+--+        band 2, row 2:      [0,13)
//           |             |
//     y=3   +-------------+
//           x=0   6   10  13
//
// Union, intersection and exclusive or are one band sweep (Combine). It walks down both regions
// at once, cutting the y axis wherever either starts or ends a band; on each piece it merges the
// two rows of boxes with the operation's rule for a pixel that is in A only, in B only, or in
// both. The few shortcuts in front of it handle the calls that need no sweep at all.

namespace gfx {

namespace {

// Exact integer work on curved and slanted edges needs products of up to 128 bits.
using Wide = __int128;
using WideUnsigned = unsigned __int128;

// A run of pixels in one row, left <= x < right.
struct Span {
    int32_t left;
    int32_t right;
};

enum class Operation { Union, Intersection, ExclusiveOr };

bool Keeps(Operation operation, bool inA, bool inB)
{
    switch (operation) {
    case Operation::Union:
        return inA || inB;
    case Operation::Intersection:
        return inA && inB;
    case Operation::ExclusiveOr:
        return inA != inB;
    }
    return false;
}

uint64_t IntegerSqrt(uint64_t value)
{
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(value)));
    while (static_cast<WideUnsigned>(root) * root > value)
        --root;
    while (static_cast<WideUnsigned>(root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

// One past the last box of the band that starts at `start`.
size_t BandEnd(std::span<const Rect> boxes, size_t start)
{
    size_t end = start + 1;
    while (end < boxes.size() && boxes[end].top == boxes[start].top)
        ++end;
    return end;
}

// Appends bands to a box list and keeps it in its one canonical form: an empty band is dropped,
// and a band that touches the band above it and holds the same spans extends that band.
class BandWriter {
public:
    explicit BandWriter(BoxList& boxes)
        : boxes_(boxes)
        , lastBand_(boxes.size())
    {
        while (lastBand_ > 0 && boxes_[lastBand_ - 1].top == boxes_.back().top)
            --lastBand_;
    }

    void Add(int64_t top, int64_t bottom, std::span<const Span> spans)
    {
        if (spans.empty() || top >= bottom)
            return;
        const auto newBottom = static_cast<int32_t>(bottom);
        if (ContinuesLastBand(top, spans)) {
            for (size_t i = lastBand_; i < boxes_.size(); ++i)
                boxes_[i].bottom = newBottom;
            return;
        }
        lastBand_ = boxes_.size();
        for (const Span& span : spans)
            boxes_.push_back({span.left, static_cast<int32_t>(top), span.right, newBottom});
    }

private:
    [[nodiscard]] bool ContinuesLastBand(int64_t top, std::span<const Span> spans) const
    {
        if (lastBand_ == boxes_.size() || boxes_[lastBand_].bottom != top ||
            boxes_.size() - lastBand_ != spans.size())
            return false;
        return std::equal(spans.begin(), spans.end(), boxes_.begin() + static_cast<ptrdiff_t>(lastBand_),
                          [](const Span& span, const Rect& box) {
                              return span.left == box.left && span.right == box.right;
                          });
    }

    BoxList& boxes_;
    size_t lastBand_;
};

// The row walks below write a band's spans by index into a row that only ever grows, and hand
// back the part they wrote: a comb's bands of hundreds of boxes then need no capacity check for
// each span, and a ragged wipe's bands, whose many strips join into a few spans, do not clear
// the room they left unused.
void RoomFor(size_t spans, std::vector<Span>& row)
{
    if (row.size() < spans)
        row.resize(spans);
}

// Merges one row of boxes of each region by the operation's rule. Both rows are sorted and have
// gaps between their boxes, so walking their edges in order and toggling "inside A" and "inside
// B" tells at every edge whether the result starts or stops.
std::span<const Span> MergeRows(std::span<const Rect> a, std::span<const Rect> b, Operation operation,
                                std::vector<Span>& merged)
{
    merged.clear();
    const auto edge = [](std::span<const Rect> row, size_t index) {
        if (index >= 2 * row.size())
            return std::numeric_limits<int64_t>::max();
        const Rect& box = row[index / 2];
        return int64_t{index % 2 == 0 ? box.left : box.right};
    };
    size_t ia = 0;
    size_t ib = 0;
    bool inA = false;
    bool inB = false;
    bool inside = false;
    int32_t start = 0;
    while (ia < 2 * a.size() || ib < 2 * b.size()) {
        const int64_t edgeA = edge(a, ia);
        const int64_t edgeB = edge(b, ib);
        const auto x = static_cast<int32_t>(std::min(edgeA, edgeB));
        if (edgeA == x) {
            inA = !inA;
            ++ia;
        }
        if (edgeB == x) {
            inB = !inB;
            ++ib;
        }
        const bool keep = Keeps(operation, inA, inB);
        if (keep == inside)
            continue;
        if (keep)
            start = x;
        else
            merged.push_back({start, x});
        inside = keep;
    }
    return merged;
}

// The overlaps of two rows of boxes. Boxes within a row are disjoint and apart, so overlaps never
// touch one another, and whichever box ends first can overlap nothing further in the other row.
// Large regions are mostly intersected, and this walk is far cheaper than the edge toggling.
// Each step moves past one box, so there are fewer overlaps than boxes in both rows; they are
// written into room for that many (see RoomFor).
std::span<const Span> IntersectRows(std::span<const Rect> a, std::span<const Rect> b, std::vector<Span>& overlaps)
{
    RoomFor(a.size() + b.size(), overlaps);
    size_t count = 0;
    size_t ia = 0;
    size_t ib = 0;
    while (ia < a.size() && ib < b.size()) {
        const int32_t left = std::max(a[ia].left, b[ib].left);
        const int32_t right = std::min(a[ia].right, b[ib].right);
        if (left < right)
            overlaps[count++] = {left, right};
        if (a[ia].right <= b[ib].right)
            ++ia;
        else
            ++ib;
    }
    return std::span<const Span>(overlaps).first(count);
}

// The band a sweep stands in, as a range of one region's boxes, with its end kept rather than
// searched again for every piece of the other region that the band meets.
class BandCursor {
public:
    explicit BandCursor(std::span<const Rect> boxes)
        : boxes_(boxes)
        , end_(boxes.empty() ? 0 : BandEnd(boxes, 0))
    {
    }

    [[nodiscard]] bool AtEnd() const { return start_ >= boxes_.size(); }
    // The band's top, or the largest value past the last band.
    [[nodiscard]] int64_t Top() const
    {
        return AtEnd() ? std::numeric_limits<int64_t>::max() : boxes_[start_].top;
    }
    [[nodiscard]] int64_t Bottom() const { return boxes_[start_].bottom; }
    [[nodiscard]] std::span<const Rect> Row() const { return boxes_.subspan(start_, end_ - start_); }

    void NextBand()
    {
        start_ = end_;
        if (!AtEnd())
            end_ = BandEnd(boxes_, start_);
    }

private:
    std::span<const Rect> boxes_;
    size_t start_ = 0;
    size_t end_;
};

BoxList Combine(std::span<const Rect> a, std::span<const Rect> b, Operation operation)
{
    BoxList result;
    BandWriter writer(result);
    std::vector<Span> row;
    BandCursor bandA(a);
    BandCursor bandB(b);
    int64_t y = std::numeric_limits<int64_t>::min();
    while (!bandA.AtEnd() || !bandB.AtEnd()) {
        const int64_t topA = bandA.Top();
        const int64_t topB = bandB.Top();
        // The piece of the y axis from `pieceTop` to `pieceBottom` has one fixed row of boxes in
        // each region (possibly none).
        const int64_t pieceTop = std::max(y, std::min(topA, topB));
        const bool inBandA = topA <= pieceTop;
        const bool inBandB = topB <= pieceTop;
        const int64_t pieceBottom =
            std::min(inBandA ? bandA.Bottom() : topA, inBandB ? bandB.Bottom() : topB);

        const std::span<const Rect> rowA = inBandA ? bandA.Row() : std::span<const Rect>();
        const std::span<const Rect> rowB = inBandB ? bandB.Row() : std::span<const Rect>();
        writer.Add(pieceTop, pieceBottom,
                   operation == Operation::Intersection ? IntersectRows(rowA, rowB, row)
                                                        : MergeRows(rowA, rowB, operation, row));

        if (inBandA && bandA.Bottom() == pieceBottom)
            bandA.NextBand();
        if (inBandB && bandB.Bottom() == pieceBottom)
            bandB.NextBand();
        y = pieceBottom;
    }
    return result;
}

// The spans covered by rectangles sorted by their left edge; overlapping and touching ones join.
// They are written into room for one span per rectangle (see RoomFor).
std::span<const Span> JoinSortedRects(std::span<const Rect> rects, std::vector<Span>& row)
{
    RoomFor(rects.size(), row);
    size_t count = 0;
    for (const Rect& rect : rects) {
        if (count > 0 && rect.left <= row[count - 1].right)
            row[count - 1].right = std::max(row[count - 1].right, rect.right);
        else
            row[count++] = {rect.left, rect.right};
    }
    return std::span<const Span>(row).first(count);
}

// The rows from the highest top to the lowest bottom of a set of rectangles.
struct RowSpan {
    int32_t top = std::numeric_limits<int32_t>::max();
    int32_t bottom = std::numeric_limits<int32_t>::min();

    void Include(const Rect& rect)
    {
        top = std::min(top, rect.top);
        bottom = std::max(bottom, rect.bottom);
    }
    // One slot per row from top to bottom, both included.
    [[nodiscard]] int64_t Slots() const { return int64_t{bottom} - top + 1; }
    [[nodiscard]] size_t Slot(int32_t y) const { return static_cast<size_t>(int64_t{y} - top); }
};

// The thousands of small rectangles a crumbling or block style lists lie within the picture, so
// their rows are few next to their number. Then ordering them by counting, with one slot per row,
// is linear where a comparison sort is not, and it was the most of such a style's frame.
bool CountingPays(const RowSpan& rows, size_t rects)
{
    constexpr int64_t kSlotsPerRect = 4;
    constexpr int64_t kFewSlots = 256;
    return rows.Slots() <= kSlotsPerRect * static_cast<int64_t>(rects) + kFewSlots;
}

// Orders the rectangles by their top; those with one top keep their order.
void SortByTop(BoxList& rects, const RowSpan& rows)
{
    if (!CountingPays(rows, rects.size())) {
        std::stable_sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
        return;
    }
    std::vector<uint32_t> firstOfRow(static_cast<size_t>(rows.Slots()) + 1, 0);
    for (const Rect& rect : rects)
        ++firstOfRow[rows.Slot(rect.top) + 1];
    for (size_t slot = 1; slot < firstOfRow.size(); ++slot)
        firstOfRow[slot] += firstOfRow[slot - 1];
    BoxList sorted(rects.size());
    for (const Rect& rect : rects)
        sorted[firstOfRow[rows.Slot(rect.top)]++] = rect;
    rects.swap(sorted);
}

// Every row where one of the rectangles starts or ends, once each, from the top down.
std::vector<int32_t> DistinctEdges(std::span<const Rect> rects, const RowSpan& rows)
{
    std::vector<int32_t> edges;
    if (!CountingPays(rows, rects.size())) {
        edges.reserve(2 * rects.size());
        for (const Rect& rect : rects) {
            edges.push_back(rect.top);
            edges.push_back(rect.bottom);
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        return edges;
    }
    std::vector<bool> isEdge(static_cast<size_t>(rows.Slots()), false);
    for (const Rect& rect : rects) {
        isEdge[rows.Slot(rect.top)] = true;
        isEdge[rows.Slot(rect.bottom)] = true;
    }
    for (size_t slot = 0; slot < isEdge.size(); ++slot) {
        if (isEdge[slot])
            edges.push_back(static_cast<int32_t>(rows.top + static_cast<int64_t>(slot)));
    }
    return edges;
}

// The rows of a rounded rectangle's corners. In doubled coordinates (so that pixel centres are
// whole numbers) the top-left corner's ellipse has its centre at (2l + w, 2t + h) and radii w and
// h; a pixel centre (2x + 1, 2y + 1) lies inside when
//     (2x + 1 - (2l + w))^2 * h^2 + (2y + 1 - (2t + h))^2 * w^2 <= w^2 * h^2.
// For a row at doubled distance d from the ellipses' centre line this allows a doubled
// horizontal distance of at most floor(sqrt(w^2 * (h^2 - d^2) / h^2)) from either corner's
// centre, and everything between the two corners is inside.
class RoundedCorners {
public:
    RoundedCorners(const Rect& box, int64_t width, int64_t height)
        : box_(box)
        , width_(width)
        , height_(height)
    {
    }

    [[nodiscard]] Span Row(int64_t doubledDistance) const
    {
        const WideUnsigned w = static_cast<uint64_t>(width_);
        const WideUnsigned h = static_cast<uint64_t>(height_);
        const WideUnsigned d = static_cast<uint64_t>(doubledDistance);
        // w and h are below 2^32, so the product stays below 2^128 and the quotient below 2^64.
        const auto reach = static_cast<int64_t>(
            IntegerSqrt(static_cast<uint64_t>(w * w * (h * h - d * d) / (h * h))));
        const int64_t left = CeilDiv<int64_t>(2 * int64_t{box_.left} + width_ - reach - 1, 2);
        const int64_t right = FloorDiv<int64_t>(2 * int64_t{box_.right} - width_ + reach - 1, 2) + 1;
        return {static_cast<int32_t>(left), static_cast<int32_t>(right)};
    }

private:
    Rect box_;
    int64_t width_;
    int64_t height_;
};

struct PolygonEdge {
    int64_t x0;
    int64_t y0;
    int64_t x1;
    int64_t y1;
    int winding; // +1 running down, -1 running up

    [[nodiscard]] int64_t Top() const { return std::min(y0, y1); }
    [[nodiscard]] int64_t Bottom() const { return std::max(y0, y1); }

    // The first pixel of row y whose centre lies at or right of this edge: ceil(xc - 1/2) with
    // xc the edge's x at height y + 1/2, computed as one exact fraction.
    [[nodiscard]] int64_t CrossingPixel(int64_t y) const
    {
        Wide numerator = Wide{2 * x0 - 1} * (y1 - y0) + Wide{2 * y + 1 - 2 * y0} * (x1 - x0);
        Wide denominator = Wide{2} * (y1 - y0);
        if (denominator < 0) {
            numerator = -numerator;
            denominator = -denominator;
        }
        return static_cast<int64_t>(CeilDiv(numerator, denominator));
    }
};

struct Crossing {
    int64_t pixel;
    int winding;
};

// The spans of one row where the winding number is not zero.
void WindingSpans(std::vector<Crossing>& crossings, std::vector<Span>& row)
{
    row.clear();
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& a, const Crossing& b) { return a.pixel < b.pixel; });
    int winding = 0;
    int64_t start = 0;
    for (size_t i = 0; i < crossings.size();) {
        const int64_t pixel = crossings[i].pixel;
        const int before = winding;
        for (; i < crossings.size() && crossings[i].pixel == pixel; ++i)
            winding += crossings[i].winding;
        if (before == 0 && winding != 0)
            start = pixel;
        else if (before != 0 && winding == 0)
            row.push_back({static_cast<int32_t>(start), static_cast<int32_t>(pixel)});
    }
}

} // namespace

Region Region::FromRect(const Rect& rect)
{
    Region region;
    const Rect sorted = rect.Normalized();
    if (!sorted.IsEmpty())
        region.boxes_.push_back(sorted);
    region.AssertInvariants();
    return region;
}

Region Region::FromRoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h)
{
    const Rect box = Rect{l, t, r, b}.Normalized();
    if (box.IsEmpty())
        return {};
    const int64_t cornerWidth = std::min(std::abs(int64_t{w}), int64_t{box.right} - box.left);
    const int64_t cornerHeight = std::min(std::abs(int64_t{h}), int64_t{box.bottom} - box.top);
    if (cornerWidth < 2 || cornerHeight < 2)
        return FromRect(box);

    const RoundedCorners corners(box, cornerWidth, cornerHeight);
    Region region;
    BandWriter writer(region.boxes_);
    const auto addRow = [&](int64_t y, int64_t doubledDistance) {
        const Span span = corners.Row(doubledDistance);
        if (span.left < span.right)
            writer.Add(y, y + 1, std::span<const Span>(&span, 1));
    };
    // Rows whose pixel centres lie above the top corners' centre line, then the straight middle,
    // then the rows below the bottom corners' centre line.
    const int64_t straightTop = box.top + cornerHeight / 2;
    const int64_t straightBottom = box.bottom - cornerHeight / 2;
    for (int64_t y = box.top; y < straightTop; ++y)
        addRow(y, 2 * int64_t{box.top} + cornerHeight - (2 * y + 1));
    const Span full{box.left, box.right};
    writer.Add(straightTop, straightBottom, std::span<const Span>(&full, 1));
    for (int64_t y = straightBottom; y < box.bottom; ++y)
        addRow(y, 2 * y + 1 - (2 * int64_t{box.bottom} - cornerHeight));
    region.AssertInvariants();
    return region;
}

Region Region::FromPolygon(std::span<const Point> points)
{
    std::vector<PolygonEdge> edges;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point from = points[i];
        const Point to = points[(i + 1) % points.size()];
        // Horizontal edges cross no row centre line and change no winding number.
        if (from.y != to.y)
            edges.push_back({from.x, from.y, to.x, to.y, to.y > from.y ? 1 : -1});
    }
    if (edges.empty())
        return {};
    std::sort(edges.begin(), edges.end(),
              [](const PolygonEdge& a, const PolygonEdge& b) { return a.Top() < b.Top(); });
    // The sweep covers the polygon's own rows and no others, wherever they lie.
    const int64_t bottom = std::ranges::max_element(edges, {}, &PolygonEdge::Bottom)->Bottom();

    Region region;
    BandWriter writer(region.boxes_);
    std::vector<const PolygonEdge*> active;
    std::vector<Crossing> crossings;
    std::vector<Span> row;
    size_t next = 0;
    for (int64_t y = edges.front().Top(); y < bottom; ++y) {
        std::erase_if(active, [y](const PolygonEdge* edge) { return edge->Bottom() <= y; });
        for (; next < edges.size() && edges[next].Top() == y; ++next)
            active.push_back(&edges[next]);
        crossings.clear();
        for (const PolygonEdge* edge : active)
            crossings.push_back({edge->CrossingPixel(y), edge->winding});
        WindingSpans(crossings, row);
        writer.Add(y, y + 1, row);
    }
    region.AssertInvariants();
    return region;
}

Region Region::FromRects(std::span<const Rect> rects)
{
    BoxList pending;
    pending.reserve(rects.size());
    RowSpan rows;
    for (const Rect& rect : rects) {
        const Rect sorted = rect.Normalized();
        if (sorted.IsEmpty())
            continue;
        pending.push_back(sorted);
        rows.Include(sorted);
    }
    if (pending.empty())
        return {};
    SortByTop(pending, rows);
    const std::vector<int32_t> edges = DistinctEdges(pending, rows);
    const auto byLeft = [](const Rect& a, const Rect& b) { return a.left < b.left; };

    // Sweep down through every distinct top and bottom; between two of them the set of
    // rectangles crossing the rows does not change. That set is kept sorted by left edge so each
    // band is one linear pass.
    Region region;
    BandWriter writer(region.boxes_);
    std::vector<Rect> active;
    std::vector<Span> row;
    size_t next = 0;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int32_t top = edges[k];
        std::erase_if(active, [top](const Rect& rect) { return rect.bottom <= top; });
        const auto oldCount = static_cast<ptrdiff_t>(active.size());
        for (; next < pending.size() && pending[next].top == top; ++next)
            active.push_back(pending[next]);
        std::sort(active.begin() + oldCount, active.end(), byLeft);
        std::inplace_merge(active.begin(), active.begin() + oldCount, active.end(), byLeft);
        writer.Add(top, edges[k + 1], JoinSortedRects(active, row));
    }
    region.AssertInvariants();
    return region;
}

void Region::Unite(const Region& other)
{
    if (other.IsEmpty())
        return;
    // Building a region from the top down, shape after shape, is the usual way to call this;
    // such a shape only adds bands below the existing ones.
    if (IsEmpty())
        boxes_ = other.boxes_;
    else if (other.boxes_.front().top >= boxes_.back().bottom)
        AppendBelow(other);
    else
        boxes_ = Combine(boxes_, other.boxes_, Operation::Union);
    AssertInvariants();
}

void Region::AppendBelow(const Region& other)
{
    BandWriter writer(boxes_);
    std::vector<Span> row;
    for (size_t start = 0; start < other.boxes_.size();) {
        const size_t end = gfx::BandEnd(other.boxes_, start);
        writer.Add(other.boxes_[start].top, other.boxes_[start].bottom,
                   JoinSortedRects(std::span(other.boxes_).subspan(start, end - start), row));
        start = end;
    }
}

void Region::Intersect(const Region& other)
{
    // Regions whose rows do not meet share nothing; the test reads only the first and last boxes,
    // where the whole bounds would read every box of both. Regions whose columns do not meet
    // come out of the sweep empty anyway.
    if (IsEmpty() || other.IsEmpty() || boxes_.front().top >= other.boxes_.back().bottom ||
        other.boxes_.front().top >= boxes_.back().bottom) {
        boxes_.clear();
        return;
    }
    boxes_ = Combine(boxes_, other.boxes_, Operation::Intersection);
    AssertInvariants();
}

void Region::Xor(const Region& other)
{
    boxes_ = Combine(boxes_, other.boxes_, Operation::ExclusiveOr);
    AssertInvariants();
}

Region Region::United(const Region& other) const
{
    Region result = *this;
    result.Unite(other);
    return result;
}

Region Region::Intersected(const Region& other) const
{
    Region result = *this;
    result.Intersect(other);
    return result;
}

Region Region::Xored(const Region& other) const
{
    Region result = *this;
    result.Xor(other);
    return result;
}

bool Region::IsEmpty() const
{
    return boxes_.empty();
}

Rect Region::Bounds() const
{
    if (boxes_.empty())
        return {};
    Rect bounds{boxes_.front().left, boxes_.front().top, boxes_.front().right, boxes_.back().bottom};
    for (const Rect& box : boxes_) {
        bounds.left = std::min(bounds.left, box.left);
        bounds.right = std::max(bounds.right, box.right);
    }
    return bounds;
}

bool Region::Contains(Point p) const
{
    // Bands are sorted, so the first box whose bottom lies below p starts the only band that
    // can hold it.
    auto box = std::partition_point(boxes_.begin(), boxes_.end(),
                                    [&p](const Rect& candidate) { return candidate.bottom <= p.y; });
    if (box == boxes_.end() || box->top > p.y)
        return false;
    const int32_t bandTop = box->top;
    for (; box != boxes_.end() && box->top == bandTop && box->left <= p.x; ++box) {
        if (p.x < box->right)
            return true;
    }
    return false;
}

int64_t Region::Area() const
{
    int64_t area = 0;
    for (const Rect& box : boxes_)
        area += (int64_t{box.right} - box.left) * (int64_t{box.bottom} - box.top);
    return area;
}

size_t Region::BandEnd(size_t start) const
{
    return gfx::BandEnd(boxes_, start);
}

void Region::AssertInvariants() const
{
    assert(CheckInvariants());
}

bool Region::CheckInvariants() const
{
    size_t previousBand = boxes_.size();
    for (size_t start = 0; start < boxes_.size();) {
        const size_t end = gfx::BandEnd(boxes_, start);
        const Rect& first = boxes_[start];
        for (size_t i = start; i < end; ++i) {
            const Rect& box = boxes_[i];
            if (box.IsEmpty() || box.bottom != first.bottom)
                return false;
            if (i > start && box.left <= boxes_[i - 1].right)
                return false;
        }
        if (previousBand != boxes_.size()) {
            const Rect& above = boxes_[previousBand];
            if (first.top < above.bottom)
                return false;
            const bool sameBoxes =
                end - start == start - previousBand &&
                std::equal(boxes_.begin() + static_cast<ptrdiff_t>(start), boxes_.begin() + static_cast<ptrdiff_t>(end),
                           boxes_.begin() + static_cast<ptrdiff_t>(previousBand),
                           [](const Rect& a, const Rect& b) { return a.left == b.left && a.right == b.right; });
            if (first.top == above.bottom && sameBoxes)
                return false;
        }
        previousBand = start;
        start = end;
    }
    return true;
}

} // namespace gfx
