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
    if (frame.request.customDraw) {
        if (frame.request.customDraw())
            RunTail(frame, [] {});
        else
            outcome.abandoned = true;
        return;
    }
    gfx::DrawWhole(frame.display, frame.newFrame);
    outcome.cutToNewPicture = true;
}

// Every piece but the last is drawn and invalidated inside the case, at every Progress; the last
// one is the tail's, and its destination is what the caller invalidates.
void ComposePieces(const TFrameContext& frame, const TPieceRecipe& recipe, TFrameOutcome& outcome)
{
    const TPieceList pieces = recipe(frame.q);
    for (size_t i = 0; i + 1 < pieces.Size(); ++i) {
        DrawPiece(frame, pieces[i]);
        if (frame.request.invalidatePiece)
            frame.request.invalidatePiece(pieces[i].dest);
    }
    RunTail(frame, [&] { DrawPiece(frame, pieces.Last()); });
    outcome.invalid = pieces.Last().dest;
}

void ComposeRegion(const TFrameContext& frame, const TRegionRecipe& recipe)
{
    // The region is built at every Progress, so that styles drawing random numbers use the same
    // number of draws in every frame.
    const gfx::Region region = recipe(frame.q);
    RunTail(frame, [&] { gfx::DrawClipped(frame.display, frame.newFrame, region); });
}

void ComposePixels(const TFrameContext& frame, const TPixelRecipe& recipe)
{
    recipe(frame.display, frame.newFrame, frame.q);
    RunTail(frame, [] {});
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
    if (request.style < 0 || request.style > kHighestStyle) {
        outcome.drawn = false;
        return outcome;
    }

    // Progress is a 0..100 field; holding it there keeps every formula inside the picture's range.
    const int progress = std::clamp(request.progress, 0, 100);
    const TFrameQuantities q =
        ComputeFrameQuantities(request.newFrame->Width(), request.newFrame->Height(), progress, request.step);
    const TFrameContext frame{request, q, *request.display, *request.newFrame};

    std::visit(TOverloaded{
                   [&](std::monostate) { ComposeUnstyled(frame, outcome); },
                   [&](const TPieceRecipe& recipe) { ComposePieces(frame, recipe, outcome); },
                   [&](const TRegionRecipe& recipe) { ComposeRegion(frame, recipe); },
                   [&](const TPixelRecipe& recipe) { ComposePixels(frame, recipe); },
               },
               BuiltInStyles().Find(request.style));
    return outcome;
}

bool HasBuiltInDrawing(int style)
{
    return !std::holds_alternative<std::monostate>(BuiltInStyles().Find(style));
}
