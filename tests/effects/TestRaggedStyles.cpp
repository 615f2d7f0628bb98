// The ragged, crumbling and block styles. Their regions are random, so the tests check what holds
// for every draw (ranges, grids, overlaps, how many numbers are drawn), that a seed reproduces a
// frame, and checksums of seeded frames that catch any change in the pictures they make.

#include "effects/FrameQuantities.h"
#include "effects/RegionFamilies.h"
#include "platform/gfx/Random.h"
#include "platform/gfx/Raster.h"
#include "tests/effects/FrameFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <variant>
#include <vector>

namespace {

using gfx::Rect;
using gfx::Region;
using fixtures::CoordinatePicture;
using fixtures::Picture;

constexpr uint64_t kSeed = 20240607;

struct TSpan {
    int32_t left;
    int32_t right;
    friend bool operator==(const TSpan&, const TSpan&) = default;
};

// The runs of row y that the region holds, left to right.
std::vector<TSpan> RowSpans(const Region& region, int32_t y)
{
    std::vector<TSpan> spans;
    for (const Rect& box : region.Boxes()) {
        if (box.top <= y && y < box.bottom)
            spans.push_back({box.left, box.right});
    }
    return spans;
}

Region Transposed(const Region& region)
{
    std::vector<Rect> boxes;
    for (const Rect& box : region.Boxes())
        boxes.push_back({box.top, box.left, box.bottom, box.right});
    return Region::FromRects(boxes);
}

// Whether `build` draws exactly the random numbers `replay` draws: afterwards the generator must
// stand at the same place.
void ExpectSameDraws(const std::function<void()>& build, const std::function<void()>& replay)
{
    gfx::RandomSeed(kSeed);
    build();
    const int32_t afterBuild = gfx::Random(1 << 30);
    gfx::RandomSeed(kSeed);
    replay();
    EXPECT_EQ(afterBuild, gfx::Random(1 << 30));
}

Region Seeded(const std::function<Region()>& build, uint64_t seed = kSeed)
{
    gfx::RandomSeed(seed);
    return build();
}

constexpr TWipeMode kAllModes[] = {TWipeMode::FromEnd, TWipeMode::FromStart, TWipeMode::OutFromCentre,
                                   TWipeMode::InFromBothEnds};

// ---- Ragged ----------------------------------------------------------------------------------

// W = 800 gives a jitter range of 114: strip ends scatter up to 113 pixels either side of W - X,
// most of them near it.
TEST(RaggedRegionTest, StripEndsScatterWithinTheJitterRange)
{
    constexpr int32_t W = 800, H = 600, X = 296;
    int32_t lowest = 0, highest = 0;
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        const Region region =
            Seeded([] { return RaggedRegion(X, 0, W, H, TWipeMode::FromEnd, TWipeMode::None); }, seed);
        for (int32_t y = 0; y < H; y += 5) {
            const std::vector<TSpan> spans = RowSpans(region, y);
            ASSERT_EQ(spans.size(), 1u) << "row " << y;
            EXPECT_EQ(spans[0].right, W);
            const int32_t jitter = spans[0].left - (W - X);
            EXPECT_GE(jitter, -113);
            EXPECT_LE(jitter, 113);
            lowest = std::min(lowest, jitter);
            highest = std::max(highest, jitter);
            for (int32_t row = y + 1; row < y + 5; ++row)
                EXPECT_EQ(RowSpans(region, row), spans) << "a strip is 5 rows when H mod 5 is 0";
        }
    }
    EXPECT_LT(lowest, -80);
    EXPECT_GT(highest, 80);
}

// Once the extent reaches the picture's size the jitter stops and the edge is straight. (The last
// strip may reach past the picture; drawing clips it.)
TEST(RaggedRegionTest, ArrivedWipeCoversThePictureExactly)
{
    constexpr int32_t W = 123, H = 47;
    const Region picture = Region::FromRect({0, 0, W, H});
    for (const TWipeMode mode : {TWipeMode::FromEnd, TWipeMode::FromStart, TWipeMode::OutFromCentre}) {
        EXPECT_EQ(RaggedRegion(W, 0, W, H, mode, TWipeMode::None).Intersected(picture), picture)
            << "mode " << static_cast<int>(mode);
        EXPECT_EQ(RaggedRegion(0, H, W, H, TWipeMode::None, mode).Intersected(picture), picture)
            << "mode " << static_cast<int>(mode);
    }
}

// H = 603: strips start every 5 rows and are 8 rows tall, so the last reaches row 607 and rows
// y + 5 .. y + 7 show whichever of two neighbouring strips reaches further.
TEST(RaggedRegionTest, StripsOverlapByTheRemainderOfTheHeight)
{
    constexpr int32_t W = 800, H = 603, X = 300;
    const Region region = Seeded([] { return RaggedRegion(X, 0, W, H, TWipeMode::FromStart, TWipeMode::None); });
    EXPECT_EQ(region.Bounds().bottom, 608);
    // Rows y + 3 and y + 4 belong to strip y alone.
    const auto edgeOfStrip = [&](int32_t y) { return RowSpans(region, y + 3).at(0).right; };
    for (int32_t y = 0; y < 600; y += 5) {
        EXPECT_EQ(RowSpans(region, y + 4), RowSpans(region, y + 3));
        const int32_t shared = std::max(edgeOfStrip(y), edgeOfStrip(y + 5));
        for (int32_t row = y + 5; row < y + 8; ++row)
            EXPECT_EQ(RowSpans(region, row), (std::vector<TSpan>{{0, shared}})) << "row " << row;
    }
    EXPECT_EQ(RowSpans(region, 607), (std::vector<TSpan>{{0, edgeOfStrip(600)}}));
}

// The vertical part is the horizontal part turned on its side, draw for draw.
TEST(RaggedRegionTest, VerticalPartIsTheHorizontalPartTransposed)
{
    for (const TWipeMode mode : kAllModes) {
        const Region across = Seeded([&] { return RaggedRegion(70, 0, 203, 97, mode, TWipeMode::None); });
        const Region down = Seeded([&] { return RaggedRegion(0, 70, 97, 203, TWipeMode::None, mode); });
        EXPECT_EQ(Transposed(across), down) << "mode " << static_cast<int>(mode);
    }
}

// Two draws for every jittered end: one end per strip in modes 1 and 2, two in modes 3 and 4;
// the horizontal strips first, then the vertical ones.
TEST(RaggedRegionTest, DrawsTwoNumbersForEveryJitteredEnd)
{
    constexpr int32_t W = 203, H = 97;
    const auto drawEnds = [](int32_t ends, int32_t range) {
        for (int32_t i = 0; i < 2 * ends; ++i)
            (void)gfx::Random(range);
    };
    ExpectSameDraws([] { (void)RaggedRegion(50, 30, W, H, TWipeMode::FromEnd, TWipeMode::InFromBothEnds); },
                    [&] {
                        drawEnds(20, W / 7);     // 20 strips of rows, one end each
                        drawEnds(2 * 41, H / 7); // 41 strips of columns, two ends each
                    });
}

// ---- Crumbling -------------------------------------------------------------------------------

struct TCrumbleCase {
    int32_t W;
    int32_t hExt;
    int32_t size;      // particle size s
    int32_t count;     // particles per row K
    int32_t nearLimit; // T
};

// W = 800: zone 80, s = 4, K = 20, T = 15. W = 150: zone 15, s = 2, K = 7, T = 5.
constexpr TCrumbleCase kCrumbleCases[] = {{800, 200, 4, 20, 15}, {150, 40, 2, 7, 5}};

TEST(CrumbleRegionTest, ParticlesLieOnTheirGridAheadOfTheEdge)
{
    constexpr int32_t H = 100;
    for (const TCrumbleCase& c : kCrumbleCases) {
        for (const TWipeMode mode : {TWipeMode::FromStart, TWipeMode::FromEnd}) {
            const Region region = Seeded([&] { return CrumbleRegion(c.hExt, 0, c.W, H, mode, TWipeMode::None); });
            const bool fromEnd = mode == TWipeMode::FromEnd;
            const int32_t edge = fromEnd ? c.W - c.hExt : c.hExt;
            // Rows start every s / 2 and are s tall.
            EXPECT_EQ(region.Bounds().top, 0);
            EXPECT_EQ(region.Bounds().bottom, (H - 1) / (c.size / 2) * (c.size / 2) + c.size);
            int32_t farthest = 0;
            for (const Rect& box : region.Boxes()) {
                for (const int32_t x : {box.left, box.right}) {
                    if (x != 0 && x != c.W) {
                        EXPECT_EQ((x - edge) % c.size, 0) << "W=" << c.W << " box edge " << x;
                    }
                }
                farthest = std::max(farthest, fromEnd ? edge - box.left : box.right - edge);
            }
            // The first particle is always taken; the last of the zone are rare but do appear.
            EXPECT_LE(farthest, c.count * c.size);
            EXPECT_GT(farthest, c.nearLimit * c.size);
            for (int32_t y = 0; y < H; ++y) {
                const Rect touching = fromEnd ? Rect{edge - c.size, y, c.W, y + 1} : Rect{0, y, edge + c.size, y + 1};
                EXPECT_EQ(region.Intersected(Region::FromRect(touching)), Region::FromRect(touching)) << "row " << y;
            }
        }
    }
}

// One draw per possible particle, from the farthest down to the first, taken or not.
TEST(CrumbleRegionTest, DrawsOneNumberForEveryPossibleParticle)
{
    for (const TCrumbleCase& c : kCrumbleCases) {
        constexpr int32_t H = 30;
        const int32_t rows = (H + c.size / 2 - 1) / (c.size / 2);
        ExpectSameDraws([&] { (void)CrumbleRegion(c.hExt, 0, c.W, H, TWipeMode::FromStart, TWipeMode::None); },
                        [&] {
                            for (int32_t row = 0; row < rows; ++row) {
                                for (int32_t k = c.count; k >= 1; --k)
                                    (void)gfx::Random(k);
                            }
                        });
    }
}

// Once hExt = W there is no zone: edge rows 2 tall every row, no particles, no draws.
TEST(CrumbleRegionTest, ArrivedWipeIsTheEdgePiecesAlone)
{
    constexpr int32_t W = 150, H = 40;
    ExpectSameDraws(
        [] {
            for (const TWipeMode mode : {TWipeMode::FromStart, TWipeMode::FromEnd})
                EXPECT_EQ(CrumbleRegion(W, 0, W, H, mode, TWipeMode::None), Region::FromRect({0, 0, W, H + 1}));
        },
        [] {});
}

TEST(CrumbleRegionTest, VerticalPartIsTheHorizontalPartTransposed)
{
    for (const TWipeMode mode : {TWipeMode::FromStart, TWipeMode::FromEnd}) {
        const Region across = Seeded([&] { return CrumbleRegion(90, 0, 410, 77, mode, TWipeMode::None); });
        const Region down = Seeded([&] { return CrumbleRegion(0, 90, 77, 410, TWipeMode::None, mode); });
        EXPECT_EQ(Transposed(across), down) << "mode " << static_cast<int>(mode);
    }
}

// ---- Blocks ----------------------------------------------------------------------------------

struct TBlockCase {
    int32_t W;
    int32_t H;
    int32_t P;
    int32_t step;
    int32_t columns;
    int32_t rows;
};

// 800 x 600 at P = 50: step 12 + 5 = 17, 48 x 36 grid points. Below 50 pixels a side and below
// P = 10 the step is 1 and every pixel is a grid point; at P = 0 no square is ever picked.
constexpr TBlockCase kBlockCases[] = {{800, 600, 50, 17, 48, 36}, {30, 20, 5, 1, 30, 20}, {49, 7, 0, 1, 49, 7}};

TEST(BlockRegionTest, SquaresOfTwiceTheStepCentredOnTheGrid)
{
    for (const TBlockCase& c : kBlockCases) {
        const Region region = Seeded([&] { return BlockRegion(c.W, c.H, c.P); });
        for (const Rect& box : region.Boxes()) {
            for (const int32_t edge : {box.left, box.right, box.top, box.bottom})
                EXPECT_EQ(edge % c.step, 0) << c.W << "x" << c.H;
        }
        const Rect reach{-c.step, -c.step, c.columns * c.step, c.rows * c.step};
        EXPECT_EQ(region.Intersected(Region::FromRect(reach)), region);
        if (c.P == 0) {
            EXPECT_TRUE(region.IsEmpty());
        }
        ExpectSameDraws([&] { (void)BlockRegion(c.W, c.H, c.P); },
                        [&] {
                            for (int32_t i = 0; i < c.columns * c.rows; ++i)
                                (void)gfx::Random(100);
                        });
    }
}

// Column by column: x outer, y inner. Pixels just outside the picture's corners lie in one square
// each, that of the corner's grid point, so they show which draw decided it.
TEST(BlockRegionTest, WalksTheGridColumnByColumn)
{
    constexpr int32_t kColumns = 48, kRows = 36; // 800 x 600 at P = 50, step 17
    gfx::RandomSeed(kSeed);
    std::vector<bool> taken;
    for (int32_t i = 0; i < kColumns * kRows; ++i)
        taken.push_back(gfx::Random(100) < 50);
    const Region region = Seeded([] { return BlockRegion(800, 600, 50); });
    EXPECT_EQ(region.Contains({-1, -1}), taken[0]);                        // grid point (0, 0)
    EXPECT_EQ(region.Contains({-1, 611}), taken[kRows - 1]);               // (0, 595)
    EXPECT_EQ(region.Contains({815, -1}), taken[(kColumns - 1) * kRows]);  // (799, 0)
    EXPECT_EQ(region.Contains({815, 611}), taken[kColumns * kRows - 1]);   // (799, 595)
}

// ---- The registered styles -------------------------------------------------------------------

const TStyleRegistry& RaggedRegistry()
{
    static const TStyleRegistry registry = [] {
        TStyleRegistry built;
        AddRaggedStyles(built);
        return built;
    }();
    return registry;
}

// A frame as the pipeline composes a region style: the old picture, and the new one through the
// region unless P is 0 or 100.
gfx::Bitmap ComposeStyle(int style, int32_t P, const gfx::Bitmap& oldFrame, const gfx::Bitmap& newFrame)
{
    const auto& recipe = std::get<TRegionRecipe>(RaggedRegistry().Find(style));
    const TFrameQuantities q = ComputeFrameQuantities(newFrame.Width(), newFrame.Height(), P, 4);
    const Region region = recipe(q);
    gfx::Bitmap display = oldFrame;
    if (P == 100)
        gfx::DrawWhole(display, newFrame);
    else if (P > 0)
        gfx::DrawClipped(display, newFrame, region);
    return display;
}

uint64_t Checksum(const gfx::Bitmap& bitmap)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        for (int32_t i = 0; i < 3 * bitmap.Width(); ++i)
            hash = (hash ^ bitmap.Row(y)[i]) * 1099511628211ull;
    }
    return hash;
}

std::vector<int> RandomStyles()
{
    std::vector<int> styles;
    for (int style = 1; style <= 127; ++style) {
        if (!std::holds_alternative<std::monostate>(RaggedRegistry().Find(style)))
            styles.push_back(style);
    }
    return styles;
}

TEST(RaggedStylesTest, RegistersTheTwentyThreeStyles)
{
    const std::vector<int> expected = {65,  66,  67,  68,  76,  77,  78,  79,  100, 101, 102, 103,
                                       104, 105, 106, 107, 108, 109, 123, 124, 125, 126, 127};
    EXPECT_EQ(RandomStyles(), expected);
}

TEST(RaggedStylesTest, SameSeedGivesTheSameFrame)
{
    const gfx::Bitmap oldFrame = CoordinatePicture(97, 61, Picture::Old);
    const gfx::Bitmap newFrame = CoordinatePicture(97, 61, Picture::New);
    for (const int style : RandomStyles()) {
        gfx::RandomSeed(kSeed);
        const gfx::Bitmap first = ComposeStyle(style, 45, oldFrame, newFrame);
        gfx::RandomSeed(kSeed);
        EXPECT_EQ(ComposeStyle(style, 45, oldFrame, newFrame), first) << "style " << style;
        gfx::RandomSeed(kSeed + 1);
        EXPECT_NE(ComposeStyle(style, 45, oldFrame, newFrame), first) << "style " << style;
    }
}

TEST(RaggedStylesTest, EndsShowingTheNewPictureWhole)
{
    const gfx::Bitmap oldFrame = CoordinatePicture(97, 61, Picture::Old);
    const gfx::Bitmap newFrame = CoordinatePicture(97, 61, Picture::New);
    for (const int style : RandomStyles()) {
        EXPECT_EQ(ComposeStyle(style, 0, oldFrame, newFrame), oldFrame) << "style " << style;
        EXPECT_EQ(ComposeStyle(style, 100, oldFrame, newFrame), newFrame) << "style " << style;
    }
}

// Recorded from frames that were checked by eye; any change to a style's geometry or to the order
// of its draws changes them (and so would a change to the generator's sequence for a seed).
TEST(RaggedStylesTest, SeededFramesKeepTheirChecksums)
{
    struct Case {
        int style;
        uint64_t landscape; // 97 x 61 at P = 45
        uint64_t portrait;  // 61 x 97 at P = 70
    };
    const Case cases[] = {
        {65, 6542081687810035527ull, 15341395707595650471ull},
        {66, 4336876865429306263ull, 15735939908226619911ull},
        {67, 889454089277288103ull, 18404629907444812647ull},
        {68, 17500872977036954039ull, 10766775495817522071ull},
        {76, 1307741376146862423ull, 4460507867886923623ull},
        {77, 16509081752402605623ull, 8746223239166854487ull},
        {78, 18239388179287992343ull, 6759521945229580391ull},
        {79, 15502745426306871959ull, 4372404682867595415ull},
        {100, 18424689942791757287ull, 8516766303629927975ull},
        {101, 15536120900772629495ull, 2581273793791990695ull},
        {102, 6612580859025633095ull, 327697576211370503ull},
        {103, 4965454663921625559ull, 16056034342895066263ull},
        {104, 12672942139460101479ull, 6810332446688304119ull},
        {105, 16180934716917696071ull, 4546501978621700743ull},
        {106, 813872528454081735ull, 6389110143259722791ull},
        {107, 10259489743833940903ull, 3514667813327264087ull},
        {108, 8228408632330363975ull, 2953629427222461063ull},
        {109, 4182003232090746375ull, 14485913086494274471ull},
        {123, 17902845608905704327ull, 12540299014382065431ull},
        {124, 17022785540046625255ull, 9875595159882205655ull},
        {125, 16403334285729321319ull, 10180277615552054727ull},
        {126, 15576806283368146663ull, 5200834675715366119ull},
        {127, 1882188466128705623ull, 2817362854539017271ull},
    };
    const gfx::Bitmap oldWide = CoordinatePicture(97, 61, Picture::Old);
    const gfx::Bitmap newWide = CoordinatePicture(97, 61, Picture::New);
    const gfx::Bitmap oldTall = CoordinatePicture(61, 97, Picture::Old);
    const gfx::Bitmap newTall = CoordinatePicture(61, 97, Picture::New);
    for (const Case& c : cases) {
        gfx::RandomSeed(kSeed);
        EXPECT_EQ(Checksum(ComposeStyle(c.style, 45, oldWide, newWide)), c.landscape) << "style " << c.style;
        gfx::RandomSeed(kSeed);
        EXPECT_EQ(Checksum(ComposeStyle(c.style, 70, oldTall, newTall)), c.portrait) << "style " << c.style;
    }
}

} // namespace
