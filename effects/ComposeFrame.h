#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Rect.h"

#include <functional>

// What the show component hands over to draw one transition frame.
struct TFrameRequest {
    int style = 0;    // the component's Style field (may be > 127 if written directly)
    int progress = 0; // Progress, 0..100
    int step = 4;     // Step, 1..100
    const gfx::Bitmap* oldFrame = nullptr;
    const gfx::Bitmap* newFrame = nullptr;
    gfx::Bitmap* display = nullptr; // holds OldFrame, except perhaps inside `stale`
    // Where the display may differ from OldFrame: what the previous frame drew over it. The frame
    // lays OldFrame down there again, unless the style is about to draw over all of it anyway.
    // Keeping track of this spares a step the copy of the whole old picture that most of the
    // frame would only cover again.
    gfx::Rect stale;
    // InvalidateFrameRect for each extra piece a style draws before its last piece.
    std::function<void(const gfx::Rect&)> invalidatePiece;
    // OnCustomDraw, empty when the event is unassigned. It returns false when the handler ended
    // the transition: the frames are gone, and nothing more may be drawn.
    std::function<bool()> customDraw;
};

struct TFrameOutcome {
    // False for a style above 127: the caller skips invalidation, OnAfterNewFrame and Update.
    bool drawn = true;
    // The rectangle to invalidate: the whole picture unless a rectangle-mode style set it.
    gfx::Rect invalid;
    // Where the display may now differ from OldFrame: the next frame's `stale`.
    gfx::Rect drawnOver;
    // A style without built-in drawing and without customDraw cuts to the new picture at once:
    // the caller stores Progress = 100 directly.
    bool cutToNewPicture = false;
    // customDraw ended the transition: the frame stopped there, and the caller must not touch
    // the frames either.
    bool abandoned = false;
};

// Composes the frame for request.progress into request.display, which holds OldFrame outside
// request.stale: computes the frame's quantities, lays OldFrame down where it is needed, runs the
// style's case and the common tail. The three bitmaps have one size.
TFrameOutcome ComposeFrame(const TFrameRequest& request);

// True when `style` has built-in drawing.
bool HasBuiltInDrawing(int style);
