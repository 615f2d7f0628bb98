#include "platform/gfx/Random.h"
#include "platform/gfx/Region.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

using gfx::Point;
using gfx::Rect;
using gfx::Region;

namespace {

std::vector<Rect> BoxesOf(const Region& region) { return {region.Boxes().begin(), region.Boxes().end()}; }

// The pixels of a region inside a window, read from its boxes: the reference the operations are
// checked against.
class PixelGrid {
public:
    explicit PixelGrid(const Rect& window)
        : window_(window)
        , pixels_(static_cast<size_t>(window.Width() * window.Height()), false)
    {
    }

    static PixelGrid Of(const Region& region, const Rect& window)
    {
        PixelGrid grid(window);
        for (const Rect& box : region.Boxes())
            grid.Set(box, true);
        return grid;
    }

    void Set(const Rect& rect, bool value)
    {
        const Rect clipped = rect.Normalized().Intersected(window_);
        for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
            for (int32_t x = clipped.left; x < clipped.right; ++x)
                pixels_[Index(x, y)] = value;
        }
    }

    [[nodiscard]] bool At(int32_t x, int32_t y) const { return pixels_[Index(x, y)]; }

    [[nodiscard]] PixelGrid Combined(const PixelGrid& other, const std::function<bool(bool, bool)>& rule) const
    {
        PixelGrid result(window_);
        for (size_t i = 0; i < pixels_.size(); ++i)
            result.pixels_[i] = rule(pixels_[i], other.pixels_[i]);
        return result;
    }

    [[nodiscard]] int64_t Count() const { return std::count(pixels_.begin(), pixels_.end(), true); }

    friend bool operator==(const PixelGrid&, const PixelGrid&) = default;

private:
    [[nodiscard]] size_t Index(int32_t x, int32_t y) const
    {
        return static_cast<size_t>((y - window_.top) * window_.Width() + (x - window_.left));
    }

    Rect window_;
    std::vector<bool> pixels_;
};

constexpr Rect kWindow{-4, -4, 24, 24};

std::vector<Rect> RandomRects(int count)
{
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        // Unsorted corners on purpose: every rectangle is sorted before use.
        rects.push_back({gfx::Random(22) - 2, gfx::Random(22) - 2, gfx::Random(22) - 2, gfx::Random(22) - 2});
    }
    return rects;
}

PixelGrid GridOfRects(const std::vector<Rect>& rects)
{
    PixelGrid grid(kWindow);
    for (const Rect& rect : rects)
        grid.Set(rect, true);
    return grid;
}

// Pixel (x, y) of RoundRect(box, w, h), straight from the definition: inside the box, and inside
// the corner ellipse when its centre lies in a corner quarter. Doubled coordinates keep it exact.
bool InRoundRect(const Rect& box, int64_t w, int64_t h, int32_t x, int32_t y)
{
    if (!box.Contains({x, y}))
        return false;
    const int64_t px = 2 * int64_t{x} + 1;
    const int64_t py = 2 * int64_t{y} + 1;
    const int64_t leftCentre = 2 * int64_t{box.left} + w;
    const int64_t rightCentre = 2 * int64_t{box.right} - w;
    const int64_t topCentre = 2 * int64_t{box.top} + h;
    const int64_t bottomCentre = 2 * int64_t{box.bottom} - h;
    const int64_t dx = px < leftCentre ? leftCentre - px : px > rightCentre ? px - rightCentre : 0;
    const int64_t dy = py < topCentre ? topCentre - py : py > bottomCentre ? py - bottomCentre : 0;
    if (dx == 0 || dy == 0)
        return true;
    return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

Region Triangle(Point a, Point b, Point c)
{
    const Point points[] = {a, b, c};
    return Region::FromPolygon(points);
}

} // namespace

TEST(Region, RectangleCornersAreSortedAndEqualValuesAreEmpty)
{
    EXPECT_EQ(Region::FromRect({0, 0, -5, 10}), Region::FromRect({-5, 0, 0, 10}));
    EXPECT_EQ(Region::FromRect({3, 9, 1, 2}).Bounds(), (Rect{1, 2, 3, 9}));
    EXPECT_TRUE(Region::FromRect({4, 0, 4, 10}).IsEmpty());
    EXPECT_TRUE(Region::FromRect({0, 7, 10, 7}).IsEmpty());
    EXPECT_EQ(Region::FromRect({0, 0, 3, 2}).Area(), 6);
}

TEST(Region, CombinationsMatchPerPixelReference)
{
    struct Operation {
        const char* name;
        std::function<Region(const Region&, const Region&)> apply;
        std::function<bool(bool, bool)> rule;
    };
    const Operation operations[] = {
        {"union", [](const Region& a, const Region& b) { return a.United(b); }, std::logical_or<bool>()},
        {"intersection", [](const Region& a, const Region& b) { return a.Intersected(b); }, std::logical_and<bool>()},
        {"xor", [](const Region& a, const Region& b) { return a.Xored(b); }, std::not_equal_to<bool>()},
    };
    gfx::RandomSeed(99);
    for (int round = 0; round < 300; ++round) {
        const auto rectsA = RandomRects(1 + gfx::Random(6));
        const auto rectsB = RandomRects(1 + gfx::Random(6));
        Region a = Region::FromRects(rectsA);
        const Region b = Region::FromRects(rectsB);
        ASSERT_TRUE(a.CheckInvariants());
        ASSERT_EQ(PixelGrid::Of(a, kWindow), GridOfRects(rectsA));

        const Operation& operation = operations[gfx::Random(3)];
        const Region result = operation.apply(a, b);
        const PixelGrid expected = GridOfRects(rectsA).Combined(GridOfRects(rectsB), operation.rule);
        ASSERT_TRUE(result.CheckInvariants()) << operation.name << " round " << round;
        ASSERT_EQ(PixelGrid::Of(result, kWindow), expected) << operation.name << " round " << round;
        ASSERT_EQ(result.Area(), expected.Count());
        for (int32_t y = kWindow.top; y < kWindow.bottom; ++y) {
            for (int32_t x = kWindow.left; x < kWindow.right; ++x)
                ASSERT_EQ(result.Contains({x, y}), expected.At(x, y)) << x << "," << y;
        }

        // One set of pixels has one representation, however it was built.
        EXPECT_EQ(Region::FromRects(result.Boxes()), result);
    }
}

TEST(Region, FromRectsEqualsUnitingOneByOne)
{
    gfx::RandomSeed(5);
    for (int round = 0; round < 50; ++round) {
        auto rects = RandomRects(40);
        // Rectangles within a few rows are ordered by counting them row by row; one reaching far
        // down takes every other round through the comparison sort instead.
        if (round % 2 == 1)
            rects.push_back({gfx::Random(20), gfx::Random(20), gfx::Random(20), 1 << 24});
        Region united;
        for (const Rect& rect : rects)
            united.Unite(Region::FromRect(rect));
        EXPECT_TRUE(united.CheckInvariants());
        EXPECT_EQ(Region::FromRects(rects), united);
    }
}

TEST(Region, TopDownBuildingMergesTouchingBands)
{
    // Comb-like bands appended below each other; the touching equal ones must merge into one box.
    Region region;
    for (int32_t y = 0; y < 20; y += 5)
        region.Unite(Region::FromRect({0, y, 10, y + 5}));
    region.Unite(Region::FromRect({2, 20, 4, 22}));
    ASSERT_TRUE(region.CheckInvariants());
    EXPECT_EQ(BoxesOf(region), (std::vector<Rect>{{0, 0, 10, 20}, {2, 20, 4, 22}}));
    EXPECT_EQ(region.Bounds(), (Rect{0, 0, 10, 22}));
}

TEST(Region, EmptyOperands)
{
    const Region some = Region::FromRect({1, 1, 5, 5});
    EXPECT_EQ(some.United(Region()), some);
    EXPECT_EQ(Region().United(some), some);
    EXPECT_TRUE(some.Intersected(Region()).IsEmpty());
    EXPECT_EQ(Region().Xored(some), some);
    EXPECT_TRUE(some.Xored(some).IsEmpty());
    EXPECT_EQ(Region().Bounds(), Rect());
}

TEST(RoundRectRegion, CornersFollowTheInscribedEllipse)
{
    const struct {
        Rect box;
        int32_t w, h;
    } cases[] = {{{0, 0, 12, 9}, 6, 4}, {{-3, 2, 8, 13}, 5, 7}, {{0, 0, 7, 7}, 7, 7},
                 {{0, 0, 10, 4}, 10, 4}, {{1, 1, 20, 6}, 9, 2}, {{0, 0, 3, 3}, 2, 2}};
    for (const auto& c : cases) {
        const Region region = Region::FromRoundRect(c.box.left, c.box.top, c.box.right, c.box.bottom, c.w, c.h);
        ASSERT_TRUE(region.CheckInvariants());
        for (int32_t y = kWindow.top; y < kWindow.bottom; ++y) {
            for (int32_t x = kWindow.left; x < kWindow.right; ++x)
                ASSERT_EQ(region.Contains({x, y}), InRoundRect(c.box, c.w, c.h, x, y))
                    << c.box << " w " << c.w << " h " << c.h << " at " << x << "," << y;
        }
    }
}

TEST(RoundRectRegion, LimitingRules)
{
    const Region plain = Region::FromRect({0, 0, 10, 8});
    // A corner below 2 on either axis, before or after limiting, gives the plain rectangle.
    EXPECT_EQ(Region::FromRoundRect(0, 0, 10, 8, 1, 6), plain);
    EXPECT_EQ(Region::FromRoundRect(0, 0, 10, 8, 6, -1), plain);
    EXPECT_EQ(Region::FromRoundRect(0, 0, 10, 8, 0, 0), plain);
    EXPECT_EQ(Region::FromRoundRect(0, 0, 10, 1, 6, 6), Region::FromRect({0, 0, 10, 1}));
    // A 2 x 2 corner ellipse still holds its corner pixel's centre; a 4 x 4 one does not.
    EXPECT_EQ(Region::FromRoundRect(0, 0, 10, 8, 2, 2), plain);
    EXPECT_EQ(Region::FromRoundRect(0, 0, 10, 8, 4, 4).Area(), plain.Area() - 4);

    // Absolute values, sorted corners, and ellipses larger than the rectangle limited to it.
    const Region rounded = Region::FromRoundRect(0, 0, 10, 8, 6, 4);
    EXPECT_EQ(Region::FromRoundRect(10, 8, 0, 0, -6, -4), rounded);
    EXPECT_EQ(Region::FromRoundRect(0, 0, 10, 8, 500, 400), Region::FromRoundRect(0, 0, 10, 8, 10, 8));
    EXPECT_TRUE(Region::FromRoundRect(5, 5, 5, 9, 4, 4).IsEmpty());
}

TEST(RoundRectRegion, LimitedEllipseTurnsTheShortSidesIntoHalfEllipses)
{
    // A sweep from the left at half way over 800 x 600: the corner ellipse 1600 x 1600 is limited
    // to 1600 x 610, so the right side is one half ellipse reaching x = 800 at the middle rows.
    const Region sweep = Region::FromRoundRect(-1600, -5, 800, 605, 1600, 1600);
    ASSERT_TRUE(sweep.CheckInvariants());
    EXPECT_EQ(sweep.Bounds(), (Rect{-1600, -5, 800, 605}));
    EXPECT_TRUE(sweep.Contains({799, 299}));
    EXPECT_TRUE(sweep.Contains({799, 300}));
    EXPECT_FALSE(sweep.Contains({799, 250}));
    const auto rightEnd = [&sweep](int32_t y) {
        int32_t x = -1;
        while (sweep.Contains({x + 1, y}))
            ++x;
        return x;
    };
    EXPECT_LT(rightEnd(-5), 60);
    EXPECT_EQ(rightEnd(-5), rightEnd(604)); // symmetric about the middle
    EXPECT_LT(rightEnd(100), rightEnd(200));

    // Tall and narrow: the corners keep their full size and the leading side is straight between.
    const Region tall = Region::FromRoundRect(-200, -5, 60, 305, 200, 200);
    for (int32_t y = 95; y < 205; ++y)
        ASSERT_TRUE(tall.Contains({59, y}) && !tall.Contains({60, y})) << y;
    EXPECT_FALSE(tall.Contains({59, 0}));
    EXPECT_FALSE(tall.Contains({59, 304}));

    // A nearly elliptical iris at 99 percent still covers the whole 800 x 600 picture.
    const Region picture = Region::FromRect({0, 0, 800, 600});
    const Region iris = Region::FromRoundRect(-392, -294, 1192, 894, 1425, 1069);
    EXPECT_EQ(iris.Intersected(picture), picture);
}

TEST(PolygonRegion, PixelCentresDecideSlantedEdges)
{
    // Row y holds the pixels whose centre lies left of the hypotenuse x = 4 - (y + 0.5).
    const Region triangle = Triangle({0, 0}, {4, 0}, {0, 4});
    EXPECT_EQ(BoxesOf(triangle), (std::vector<Rect>{{0, 0, 3, 1}, {0, 1, 2, 2}, {0, 2, 1, 3}}));

    // A rectangle as a polygon is the same as the rectangle, in either orientation.
    const Point clockwise[] = {{-2, 1}, {5, 1}, {5, 4}, {-2, 4}};
    const Point counter[] = {{-2, 1}, {-2, 4}, {5, 4}, {5, 1}};
    EXPECT_EQ(Region::FromPolygon(clockwise), Region::FromRect({-2, 1, 5, 4}));
    EXPECT_EQ(Region::FromPolygon(counter), Region::FromRect({-2, 1, 5, 4}));
}

TEST(PolygonRegion, DiagonalHalvesPartitionTheRectangle)
{
    const struct {
        int32_t w, h;
    } sizes[] = {{800, 600}, {7, 3}, {5, 13}, {1, 1}, {2, 9}};
    for (const auto& s : sizes) {
        const Region rect = Region::FromRect({0, 0, s.w, s.h});
        const Region upperLeft = Triangle({0, 0}, {s.w, 0}, {0, s.h});
        const Region lowerRight = Triangle({s.w, 0}, {s.w, s.h}, {0, s.h});
        const Region upperRight = Triangle({0, 0}, {s.w, 0}, {s.w, s.h});
        const Region lowerLeft = Triangle({0, 0}, {s.w, s.h}, {0, s.h});
        for (const auto& [one, other] : {std::pair{upperLeft, lowerRight}, std::pair{upperRight, lowerLeft}}) {
            ASSERT_TRUE(one.CheckInvariants() && other.CheckInvariants());
            EXPECT_EQ(one.United(other), rect) << s.w << " x " << s.h;
            EXPECT_TRUE(one.Intersected(other).IsEmpty()) << s.w << " x " << s.h;
        }
    }
}

TEST(PolygonRegion, FarAwayPolygonIsTheSameShapeMoved)
{
    // The sweep covers only the polygon's own rows: one that lies two thousand million rows
    // above 0 is built as fast as one at 0, instead of walking every empty row in between.
    const Region atOrigin = Triangle({0, 0}, {20, 0}, {0, 10});
    const int32_t offsets[] = {-(1 << 30), std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max() - 10};
    for (const int32_t dy : offsets) {
        const Region moved = Triangle({0, dy}, {20, dy}, {0, dy + 10});
        ASSERT_TRUE(moved.CheckInvariants()) << dy;
        std::vector<Rect> expected = BoxesOf(atOrigin);
        for (Rect& box : expected)
            box.TranslateBy(0, dy);
        EXPECT_EQ(BoxesOf(moved), expected) << dy;
    }
}

TEST(PolygonRegion, NonZeroWindingFillsTheStarsCentre)
{
    // A five-pointed star drawn in one stroke: its pentagon centre is wound twice, so the
    // non-zero rule fills it (an even-odd rule would leave a hole).
    const Point star[] = {{50, 10}, {74, 82}, {12, 38}, {88, 38}, {26, 82}};
    const Region region = Region::FromPolygon(star);
    ASSERT_TRUE(region.CheckInvariants());
    EXPECT_TRUE(region.Contains({50, 50}));
    EXPECT_TRUE(region.Contains({50, 14})); // top point
    EXPECT_TRUE(region.Contains({16, 39})); // left point
    EXPECT_FALSE(region.Contains({20, 20}));
    EXPECT_FALSE(region.Contains({50, 80})); // between the two lower points
    // The sharp tips keep only the pixels whose centres they reach.
    EXPECT_EQ(region.Bounds(), (Rect{13, 11, 87, 82}));
}

TEST(PolygonRegion, DegeneratePolygonsAreEmpty)
{
    const Point line[] = {{0, 0}, {5, 5}, {10, 10}};
    const Point flat[] = {{0, 3}, {9, 3}, {4, 3}};
    const Point two[] = {{0, 0}, {4, 4}};
    EXPECT_TRUE(Region::FromPolygon(line).IsEmpty());
    EXPECT_TRUE(Region::FromPolygon(flat).IsEmpty());
    EXPECT_TRUE(Region::FromPolygon(two).IsEmpty());
    EXPECT_TRUE(Region::FromPolygon({}).IsEmpty());
}
