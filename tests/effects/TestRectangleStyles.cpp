// The rectangle-copy styles 1 to 57, checked pixel for pixel against their geometry tables written
// out here rectangle by rectangle.

#include "effects/ComposeFrame.h"
#include "effects/FrameQuantities.h"
#include "effects/StyleRegistry.h"
#include "platform/gfx/Raster.h"
#include "tests/effects/FrameFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using gfx::Rect;

// One rectangle copy the tables expect: dest is where it lands in the display, source is the part
// of the new picture it takes, and a mirror flag means the copy is drawn flipped within dest.
struct ExpectedPiece {
    Rect dest;
    Rect source;
    bool mirrorLeftRight = false;
    bool mirrorTopBottom = false;
};

// Width of the turned-over strip in a fold. With size 800 it grows, holds, then shrinks: extent 80
// gives 40, extent 400 gives 80, extent 720 gives (800 - 720) / 2 = 40, and extent 800 gives 0,
// the same widths FoldWidthGrowsHoldsAndShrinks expects.
int FoldWidth(int size, int extent)
{
    // Growing phase: the extent is still under a fifth of the size.
    if (extent < size / 5)
        return extent / 2;
    // Shrinking phase: less than a fifth of the size remains beyond the extent.
    if (extent + size / 5 > size)
        return (size - extent) / 2;
    return size / 10;
}

// The tables of the rectangle styles, one literal row per style.
std::vector<ExpectedPiece> ExpectedPieces(int style, const TFrameQuantities& q)
{
    const int W = q.W, H = q.H, X = q.X, Y = q.Y, hx = q.hx, hy = q.hy, hW = q.hW, hH = q.hH;
    const Rect all{0, 0, W, H};
    // F serves the left-right folds from W and X, Fv the top-bottom folds from H and Y.
    const int F = FoldWidth(W, X), Fv = FoldWidth(H, Y);
    // whole takes the entire new picture as its source, inPlace takes the same rectangle it fills
    // so pixels do not move, and one pairs any dest with any source.
    const auto whole = [&](Rect d) { return std::vector<ExpectedPiece>{{d, all}}; };
    const auto inPlace = [](Rect d) { return ExpectedPiece{d, d}; };
    const auto one = [&](Rect d, Rect s) { return std::vector<ExpectedPiece>{{d, s}}; };
    // Order within a row matters: every piece but the last is drawn whatever the progress and must
    // be reported through invalidatePiece, while the last is the one the frame's outcome.invalid
    // names and the one skipped at P 0 and P 100.
    switch (style) {
    // Squeeze.
    case 1: return whole({W - X, 0, W, H});
    case 2: return whole({0, 0, X, H});
    // Centred: on 800 wide with X 400 this is 200 to 600.
    case 10: return whole({(W - X) / 2, 0, (W + X) / 2, H});
    case 18: return whole({0, H - Y, W, H});
    case 19: return whole({0, 0, W, Y});
    case 27: return whole({0, (H - Y) / 2, W, (H + Y) / 2});
    case 35: return whole({W - X, H - Y, W, H});
    case 36: return whole({W - X, 0, W, Y});
    case 37: return whole({0, 0, X, Y});
    case 38: return whole({0, H - Y, X, H});
    case 52: return whole({(W - X) / 2, (H - Y) / 2, (W + X) / 2, (H + Y) / 2});
    // Slide.
    case 3: return whole({W - X, 0, 2 * W - X, H});
    case 4: return whole({X - W, 0, X, H});
    case 20: return whole({0, H - Y, W, 2 * H - Y});
    case 21: return whole({0, Y - H, W, Y});
    case 39: return whole({W - X, H - Y, 2 * W - X, 2 * H - Y});
    case 40: return whole({W - X, Y - H, 2 * W - X, Y});
    case 41: return whole({X - W, Y - H, X, Y});
    case 42: return whole({X - W, H - Y, X, 2 * H - Y});
    // Wipe.
    case 5: return {inPlace({0, 0, X, H})};
    case 6: return {inPlace({W - X, 0, W, H})};
    case 11: return {inPlace({(W - X) / 2, 0, (W + X) / 2, H})};
    case 22: return {inPlace({0, 0, W, Y})};
    case 23: return {inPlace({0, H - Y, W, H})};
    case 28: return {inPlace({0, (H - Y) / 2, W, (H + Y) / 2})};
    case 43: return {inPlace({0, 0, X, Y})};
    case 44: return {inPlace({0, H - Y, X, H})};
    case 45: return {inPlace({W - X, H - Y, W, H})};
    case 46: return {inPlace({W - X, 0, W, Y})};
    case 53: return {inPlace({(W - X) / 2, (H - Y) / 2, (W + X) / 2, (H + Y) / 2})};
    // Magnify.
    case 7: return one({0, 0, 2 * W - X, H}, {0, 0, X, H});
    case 8: return one({X - W, 0, W, H}, {W - X, 0, W, H});
    case 9: return one({X - W, 0, 2 * W - X, H}, {(W - X) / 2, 0, (W + X) / 2, H});
    case 24: return one({0, 0, W, 2 * H - Y}, {0, 0, W, Y});
    case 25: return one({0, Y - H, W, H}, {0, H - Y, W, H});
    case 26: return one({0, Y - H, W, 2 * H - Y}, {0, (H - Y) / 2, W, (H + Y) / 2});
    case 47: return one({0, 0, 2 * W - X, 2 * H - Y}, {0, 0, X, Y});
    case 48: return one({0, Y - H, 2 * W - X, H}, {0, H - Y, X, H});
    case 49: return one({X - W, Y - H, W, H}, {W - X, H - Y, W, H});
    case 50: return one({X - W, 0, W, 2 * H - Y}, {W - X, 0, W, Y});
    case 51:
        return one({X - W, Y - H, 2 * W - X, 2 * H - Y}, {(W - X) / 2, (H - Y) / 2, (W + X) / 2, (H + Y) / 2});
    // Split.
    case 12: return {inPlace({0, 0, hx + 1, H}), inPlace({W - hx - 1, 0, W, H})};
    // The two sources meet at hW and overlap by one column, unlike style 12 which copies in place.
    case 13: return {{{0, 0, hx + 1, H}, {0, 0, hW + 1, H}}, {{W - hx - 1, 0, W, H}, {hW, 0, W, H}}};
    case 29: return {inPlace({0, 0, W, hy + 1}), inPlace({0, H - hy - 1, W, H})};
    case 30: return {{{0, 0, W, hy + 1}, {0, 0, W, hH + 1}}, {{0, H - hy - 1, W, H}, {0, hH, W, H}}};
    // Fold.
    case 14: return {{{X, 0, X + F, H}, {X + F, 0, X + 2 * F, H}, true, false}, inPlace({0, 0, X, H})};
    case 15:
        return {{{W - X - F, 0, W - X, H}, {W - X - 2 * F, 0, W - X - F, H}, true, false},
                inPlace({W - X, 0, W, H})};
    case 31: return {{{0, Y, W, Y + Fv}, {0, Y + Fv, W, Y + 2 * Fv}, false, true}, inPlace({0, 0, W, Y})};
    case 32:
        return {{{0, H - Y - Fv, W, H - Y}, {0, H - Y - 2 * Fv, W, H - Y - Fv}, false, true}, inPlace({0, H - Y, W, H})};
    // Smear.
    case 16: return {inPlace({0, 0, X, H}), {{X, 0, W, H}, {X, 0, X + W / 20, H}}};
    case 17: return {inPlace({W - X, 0, W, H}), {{0, 0, W - X, H}, {W - X - W / 20, 0, W - X, H}}};
    case 33: return {inPlace({0, 0, W, Y}), {{0, Y, W, H}, {0, Y, W, Y + H / 20}}};
    case 34: return {inPlace({0, H - Y, W, H}), {{0, 0, W, H - Y}, {0, H - Y - H / 20, W, H - Y}}};
    // Four pieces.
    case 54:
        // Unlike style 55, these bands carry no + 1.
        return {inPlace({0, 0, W, hy}), inPlace({0, H - hy, W, H}), inPlace({0, 0, hx, H}), inPlace({W - hx, 0, W, H})};
    case 55:
        return {inPlace({0, 0, hx + 1, hy + 1}), inPlace({0, H - hy - 1, hx + 1, H}),
                inPlace({W - hx - 1, H - hy - 1, W, H}), inPlace({W - hx - 1, 0, W, hy + 1})};
    case 56:
        return {{{0, 0, hx + 1, hy + 1}, {0, 0, hW + 1, hH + 1}},
                {{0, H - hy, hx + 1, H}, {0, hH + 1, hW + 1, H}},
                {{W - hx, H - hy, W, H}, {hW + 1, hH + 1, W, H}},
                {{W - hx, 0, W, hy + 1}, {hW + 1, 0, W, hH + 1}}};
    case 57:
        // Dests reach outside the picture by half of what is still hidden, (X - W) / 2 at the
        // left.
        return {{{(X - W) / 2, 0, hx + 1, hH + 1}, {0, 0, hW + 1, hH + 1}},
                {{hW - 1, (Y - H) / 2, W, hy + 1}, {hW - 1, 0, W, hH + 1}},
                {{W - hx, hH - 1, W + (W - X) / 2, H}, {hW + 1, hH - 1, W, H}},
                {{0, H - hy, hW + 1, H + (H - Y) / 2}, {0, hH + 1, hW + 1, H}}};
    }
    // A missing row fails the test yet returns empty, which the caller's ASSERT_FALSE then stops
    // on.
    ADD_FAILURE() << "no table row for style " << style;
    return {};
}

// A mirrored piece runs from one past the far edge of its destination back to one before the
// near edge, under the raster layer's rule for negative extents.
void DrawExpectedPiece(gfx::Bitmap& frame, const ExpectedPiece& piece, const gfx::Bitmap& newFrame)
{
    if (!piece.mirrorLeftRight && !piece.mirrorTopBottom) {
        fixtures::ReferenceCopy(frame, piece.dest, newFrame, piece.source);
        return;
    }
    const Rect& d = piece.dest;
    // Worked case: dest {400, 0, 480, 600} mirrored left-right gives x 481 and width 399 - 481 =
    // -82.
    const int64_t x = piece.mirrorLeftRight ? d.right + 1 : d.left;
    const int64_t width = piece.mirrorLeftRight ? (d.left - 1) - (d.right + 1) : d.Width();
    const int64_t y = piece.mirrorTopBottom ? d.bottom + 1 : d.top;
    const int64_t height = piece.mirrorTopBottom ? (d.top - 1) - (d.bottom + 1) : d.Height();
    fixtures::ReferenceStretch(frame, x, y, width, height, newFrame, piece.source);
}

// The display drawn, what ComposeFrame reported, and each rectangle passed to invalidatePiece in
// call order.
struct RenderedFrame {
    gfx::Bitmap display;
    TFrameOutcome outcome;
    std::vector<Rect> invalidatedPieces;
};

RenderedFrame Render(int style, int progress, const gfx::Bitmap& oldFrame, const gfx::Bitmap& newFrame)
{
    // The display starts as a copy of the old picture, since ComposeFrame draws the new one over
    // it.
    RenderedFrame rendered{oldFrame, {}, {}};
    TFrameRequest request;
    request.style = style;
    request.progress = progress;
    request.oldFrame = &oldFrame;
    request.newFrame = &newFrame;
    request.display = &rendered.display;
    request.invalidatePiece = [&](const Rect& r) { rendered.invalidatedPieces.push_back(r); };
    rendered.outcome = ComposeFrame(request);
    return rendered;
}

// Parameterised by style number.
class RectangleStyle : public ::testing::TestWithParam<int> {};

// Landscape, portrait and odd sizes, so that every div and every off-by-one of the tables shows;
// progress values at both ends, in the three phases of the fold and near the end of the smear.
TEST_P(RectangleStyle, FrameMatchesItsGeometryTable)
{
    const int style = GetParam();
    // Landscape, portrait, odd and square sizes.
    const std::pair<int, int> sizes[] = {{40, 30}, {30, 40}, {41, 31}, {10, 10}};
    for (const auto& [width, height] : sizes) {
        const gfx::Bitmap oldFrame = fixtures::CoordinatePicture(width, height, fixtures::Picture::Old);
        const gfx::Bitmap newFrame = fixtures::CoordinatePicture(width, height, fixtures::Picture::New);
        for (const int progress : {0, 1, 7, 18, 37, 50, 63, 88, 97, 99, 100}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << " P=" << progress);
            // Built the same way as in PiecesOf, so the table and the style see the same
            // quantities.
            const TFrameQuantities q = ComputeFrameQuantities(width, height, progress, 4);
            const std::vector<ExpectedPiece> pieces = ExpectedPieces(style, q);
            ASSERT_FALSE(pieces.empty());

            gfx::Bitmap expected = oldFrame;
            // All pieces but the last go down first, as the style itself draws them regardless of
            // progress.
            for (size_t i = 0; i + 1 < pieces.size(); ++i)
                DrawExpectedPiece(expected, pieces[i], newFrame);
            // The last piece follows the progress rule: P 100 shows the new picture whole, P 0
            // adds nothing.
            if (progress == 100)
                expected = newFrame;
            else if (progress > 0)
                DrawExpectedPiece(expected, pieces.back(), newFrame);

            const RenderedFrame rendered = Render(style, progress, oldFrame, newFrame);
            // FirstDifference yields an empty string when the frames match pixel for pixel.
            EXPECT_EQ(fixtures::FirstDifference(rendered.display, expected), "");
            EXPECT_TRUE(rendered.outcome.drawn);
            EXPECT_FALSE(rendered.outcome.cutToNewPicture);
            // Holds at P 0 and P 100 too, where the last piece is not drawn.
            EXPECT_EQ(rendered.outcome.invalid, pieces.back().dest);
            ASSERT_EQ(rendered.invalidatedPieces.size(), pieces.size() - 1);
            for (size_t i = 0; i + 1 < pieces.size(); ++i)
                EXPECT_EQ(rendered.invalidatedPieces[i], pieces[i].dest) << "piece " << i;
        }
    }
}

// Range excludes its end, so styles 1 to 57, named Style1 to Style57.
INSTANTIATE_TEST_SUITE_P(Styles1To57, RectangleStyle, ::testing::Range(1, 58),
                         [](const auto& info) { return "Style" + std::to_string(info.param); });

// The pieces a style hands to the tail, for the worked examples on an 800 x 600 picture.
std::vector<TPiece> PiecesOf(int style, int width, int height, int progress)
{
    // std::get throws if the style is registered with another kind of recipe.
    const auto& recipe = std::get<TPieceRecipe>(BuiltInStyles().Find(style));
    const TPieceList list = recipe(ComputeFrameQuantities(width, height, progress, 4));
    std::vector<TPiece> pieces;
    // The list is copied by index into a vector so cases can compare pieces directly.
    for (size_t i = 0; i < list.Size(); ++i)
        pieces.push_back(list[i]);
    return pieces;
}

// At P 50 on 800 x 600, X is 400 and Y is 300.
TEST(RectangleStyleExamples, SingleRectanglesAtHalfway)
{
    struct Case {
        int style;
        Rect dest;
        Rect source;
    } const cases[] = {
        {1, {400, 0, 800, 600}, {0, 0, 800, 600}},
        {3, {400, 0, 1200, 600}, {0, 0, 800, 600}},
        {7, {0, 0, 1200, 600}, {0, 0, 400, 600}},
        {51, {-400, -300, 1200, 900}, {200, 150, 600, 450}},
    };
    for (const Case& c : cases) {
        const std::vector<TPiece> pieces = PiecesOf(c.style, 800, 600, 50);
        ASSERT_EQ(pieces.size(), 1u) << "style " << c.style;
        EXPECT_EQ(pieces[0].dest, c.dest) << "style " << c.style;
        EXPECT_EQ(pieces[0].source, c.source) << "style " << c.style;
    }
}

// Style 14 on 800 wide: fold and turned-over strip at each phase of FoldWidth.
TEST(RectangleStyleExamples, FoldWidthGrowsHoldsAndShrinks)
{
    struct Case {
        int progress;
        Rect fold;
        Rect turnedOver;
    } const cases[] = {
        {10, {80, 0, 120, 600}, {120, 0, 160, 600}},
        {50, {400, 0, 480, 600}, {480, 0, 560, 600}},
        {90, {720, 0, 760, 600}, {760, 0, 800, 600}},
        {100, {800, 0, 800, 600}, {800, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        const std::vector<TPiece> pieces = PiecesOf(14, 800, 600, c.progress);
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_EQ(pieces[0].dest, c.fold) << "P=" << c.progress;
        EXPECT_EQ(pieces[0].source, c.turnedOver) << "P=" << c.progress;
        // The fold piece is mirrored left to right only.
        EXPECT_TRUE(pieces[0].mirrorLeftRight);
        EXPECT_FALSE(pieces[0].mirrorTopBottom);
    }
}

TEST(RectangleStyleExamples, SmearStretchesTheStripBeyondTheWipe)
{
    const std::vector<TPiece> pieces = PiecesOf(16, 800, 600, 50);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].dest, (Rect{400, 0, 800, 600}));
    EXPECT_EQ(pieces[1].source, (Rect{400, 0, 440, 600}));
}

// Near the end of a smear the strip reaches past the picture; only the part inside is stretched.
TEST(RectangleStyleExamples, SmearStripPastTheEdgeUsesOnlyPicturePixels)
{
    const gfx::Bitmap oldFrame = fixtures::CoordinatePicture(40, 30, fixtures::Picture::Old);
    const gfx::Bitmap newFrame = fixtures::CoordinatePicture(40, 30, fixtures::Picture::New);
    // Column 39 must carry the new picture's own column 39, not anything from beyond the edge.
    const RenderedFrame rendered = Render(16, 98, oldFrame, newFrame); // X = 39, strip 39..41
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(rendered.display.PixelAt(39, y), newFrame.PixelAt(39, y));
}

TEST(RectangleStyleExamples, SplitOnATinyPicture)
{
    const gfx::Bitmap oldFrame = fixtures::CoordinatePicture(10, 4, fixtures::Picture::Old);
    const gfx::Bitmap newFrame = fixtures::CoordinatePicture(10, 4, fixtures::Picture::New);
    const RenderedFrame rendered = Render(12, 50, oldFrame, newFrame);
    for (int x = 0; x < 10; ++x) {
        // Columns 0 to 2 and 7 to 9 come from the two split pieces.
        const bool showsNew = x <= 2 || x >= 7;
        const gfx::Bitmap& shown = showsNew ? newFrame : oldFrame;
        EXPECT_EQ(rendered.display.PixelAt(x, 1), shown.PixelAt(x, 1)) << "x=" << x;
    }
}

// At Progress 0 the tail draws nothing, but the pieces drawn inside a case still appear.
TEST(RectangleStyleExamples, FirstPiecesShowAtProgressZero)
{
    const int W = 12, H = 8;
    const gfx::Bitmap oldFrame = fixtures::CoordinatePicture(W, H, fixtures::Picture::Old);
    const gfx::Bitmap newFrame = fixtures::CoordinatePicture(W, H, fixtures::Picture::New);
    // Collects pixels that differ from the old picture, row by row with x inner, the order the
    // expected lists use.
    const auto newPixels = [&](int style) {
        std::vector<gfx::Point> shown;
        const RenderedFrame rendered = Render(style, 0, oldFrame, newFrame);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (rendered.display.PixelAt(x, y) != oldFrame.PixelAt(x, y))
                    shown.push_back({x, y});
        return shown;
    };
    std::vector<gfx::Point> column0, row0;
    for (int y = 0; y < H; ++y)
        column0.push_back({0, y});
    for (int x = 0; x < W; ++x)
        row0.push_back({x, 0});
    // Style 12 draws its left column at P 0; its right piece is the last one and is skipped.
    EXPECT_EQ(newPixels(12), column0);
    EXPECT_EQ(newPixels(29), row0);
    // Style 55's fourth piece, the top-right corner, is the last one, so only three corners
    // appear.
    EXPECT_EQ(newPixels(55), (std::vector<gfx::Point>{{0, 0}, {0, H - 1}, {W - 1, H - 1}}));
    // Styles 1 and 53 consist of a single piece, so nothing is drawn at P 0.
    EXPECT_TRUE(newPixels(1).empty());
    EXPECT_TRUE(newPixels(53).empty());
}

} // namespace
