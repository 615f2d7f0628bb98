#include "effects/ComposeFrame.h"

#include "effects/FrameQuantities.h"
#include "effects/MirrorCopy.h"
#include "effects/StyleRegistry.h"
#include "platform/gfx/Raster.h"

#include <algorithm>
#include <cassert>
#include <variant>

namespace {

constexpr int kHighestStyle = TStyleRegistry::kLastStyle;

struct TFrameContext {
    const TFrameRequest& request;
    const TFrameQuantities& q;
    gfx::Bitmap& display;
    const gfx::Bitmap& newFrame;
};

[[nodiscard]] gfx::Rect WholeFrame(const TFrameContext& frame) { return frame.display.Bounds(); }

// The smallest rectangle holding both; an empty one adds nothing.
[[nodiscard]] gfx::Rect Enclosing(const gfx::Rect& a, const gfx::Rect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Lays OldFrame down again where the display may differ from it, unless `covered`, an area that
// the frame is about to draw over whole, takes all of that in. Called before the frame draws.
void RestoreOldFrame(const TFrameContext& frame, const gfx::Rect& covered)
{
    const gfx::Rect stale = frame.request.stale.Intersected(WholeFrame(frame));
    if (stale.IsEmpty() || covered.Encloses(stale))
        return;
    assert(frame.request.oldFrame != nullptr);
    gfx::CopyScaled(frame.display, stale, *frame.request.oldFrame, stale);
}

// At Progress 100 the tail draws the whole frame over whatever the case drew.
[[nodiscard]] gfx::Rect CoveredByTail(const TFrameContext& frame)
{
    return frame.q.P == 100 ? WholeFrame(frame) : gfx::Rect{};
}

// The common tail: at Progress 100 NewFrame is shown whole whatever the case did, at Progress 0
// nothing more is drawn, and in between the mode finishes the frame its own way.
template <typename FinishBetween>
void RunTail(const TFrameContext& frame, FinishBetween finishBetween)
{
    if (frame.q.P == 100)
        gfx::DrawWhole(frame.display, frame.newFrame);
    else if (frame.q.P > 0)
        finishBetween();
}

void DrawPiece(const TFrameContext& frame, const TPiece& piece)
{
    if (piece.mirrorLeftRight || piece.mirrorTopBottom)
        MirrorCopy(frame.display, piece.dest, frame.newFrame, piece.source, piece.mirrorLeftRight,
                   piece.mirrorTopBottom);
    else
        gfx::CopyScaled(frame.display, piece.dest, frame.newFrame, piece.source);
}

// Style 0, and any style without drawing of its own: the custom draw handler composes the frame,
// or without one the transition cuts straight to the new picture.
void ComposeUnstyled(const TFrameContext& frame, TFrameOutcome& outcome)
{
    outcome.drawnOver = WholeFrame(frame);
    if (frame.request.customDraw) {
        // The handler draws on the old picture.
        RestoreOldFrame(frame, {});
        if (frame.request.customDraw())
            RunTail(frame, [] {});
        else
            outcome.abandoned = true;
        return;
    }
    gfx::DrawWhole(frame.display, frame.newFrame);
    outcome.cutToNewPicture = true;
}

// The display pixels a piece may set. A mirrored copy reaches up to two pixels past its
// destination's far side (see MirrorCopy).
[[nodiscard]] gfx::Rect PieceReach(const TFrameContext& frame, const TPiece& piece)
{
    gfx::Rect reach = piece.dest;
    if (piece.mirrorLeftRight || piece.mirrorTopBottom)
        reach = {reach.left - 2, reach.top - 2, reach.right + 2, reach.bottom + 2};
    return reach.Intersected(WholeFrame(frame));
}

// The display pixels a piece sets, all of them: those of a plain copy from a part of NewFrame
// that is not empty.
[[nodiscard]] gfx::Rect PieceCover(const TFrameContext& frame, const TPiece& piece)
{
    const bool copiesSomething = !piece.source.Intersected(frame.newFrame.Bounds()).IsEmpty();
    if (piece.mirrorLeftRight || piece.mirrorTopBottom || !copiesSomething)
        return {};
    return piece.dest.Intersected(WholeFrame(frame));
}

// Every piece but the last is drawn and invalidated inside the case, at every Progress; the last
// one is the tail's, and its destination is what the caller invalidates.
void ComposePieces(const TFrameContext& frame, const TPieceRecipe& recipe, TFrameOutcome& outcome)
{
    const TPieceList pieces = recipe(frame.q);
    const bool tailDrawsLastPiece = frame.q.P > 0 && frame.q.P < 100;
    RestoreOldFrame(frame, tailDrawsLastPiece ? PieceCover(frame, pieces.Last()) : CoveredByTail(frame));
    gfx::Rect drawnOver = tailDrawsLastPiece ? PieceReach(frame, pieces.Last()) : CoveredByTail(frame);
    for (size_t i = 0; i + 1 < pieces.Size(); ++i) {
        DrawPiece(frame, pieces[i]);
        drawnOver = Enclosing(drawnOver, PieceReach(frame, pieces[i]));
        if (frame.request.invalidatePiece)
            frame.request.invalidatePiece(pieces[i].dest);
    }
    RunTail(frame, [&] { DrawPiece(frame, pieces.Last()); });
    outcome.invalid = pieces.Last().dest;
    outcome.drawnOver = drawnOver;
}

void ComposeRegion(const TFrameContext& frame, const TRegionRecipe& recipe, TFrameOutcome& outcome)
{
    // The region is built at every Progress, so that styles drawing random numbers use the same
    // number of draws in every frame.
    const gfx::Region region = recipe(frame.q);
    RestoreOldFrame(frame, CoveredByTail(frame));
    RunTail(frame, [&] { gfx::DrawClipped(frame.display, frame.newFrame, region); });
    if (frame.q.P > 0)
        outcome.drawnOver = Enclosing(CoveredByTail(frame), region.Bounds().Intersected(WholeFrame(frame)));
}

void ComposePixels(const TFrameContext& frame, const TPixelRecipe& recipe, TFrameOutcome& outcome)
{
    RestoreOldFrame(frame, recipe.setsEveryPixel ? WholeFrame(frame) : gfx::Rect{});
    recipe.draw(frame.display, *frame.request.oldFrame, frame.newFrame, frame.q);
    RunTail(frame, [] {});
    outcome.drawnOver = WholeFrame(frame);
}

template <typename... Handlers>
struct TOverloaded : Handlers... {
    using Handlers::operator()...;
};

} // namespace

TFrameOutcome ComposeFrame(const TFrameRequest& request)
{
    assert(request.newFrame != nullptr && request.display != nullptr);
    TFrameOutcome outcome;
    outcome.invalid = request.newFrame->Bounds();
    // Progress is a 0..100 field; holding it there keeps every formula inside the picture's range.
    const int progress = std::clamp(request.progress, 0, 100);
    const TFrameQuantities q =
        ComputeFrameQuantities(request.newFrame->Width(), request.newFrame->Height(), progress, request.step);
    const TFrameContext frame{request, q, *request.display, *request.newFrame};
    if (request.style < 0 || request.style > kHighestStyle) {
        // Such a style draws nothing: the frame is the old picture alone.
        RestoreOldFrame(frame, {});
        outcome.drawn = false;
        return outcome;
    }

    std::visit(TOverloaded{
                   [&](std::monostate) { ComposeUnstyled(frame, outcome); },
                   [&](const TPieceRecipe& recipe) { ComposePieces(frame, recipe, outcome); },
                   [&](const TRegionRecipe& recipe) { ComposeRegion(frame, recipe, outcome); },
                   [&](const TPixelRecipe& recipe) { ComposePixels(frame, recipe, outcome); },
               },
               BuiltInStyles().Find(request.style));
    return outcome;
}

bool HasBuiltInDrawing(int style)
{
    return !std::holds_alternative<std::monostate>(BuiltInStyles().Find(style));
}
