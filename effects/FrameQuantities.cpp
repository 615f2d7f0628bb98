/*
 * Builds one frame's quantities from the picture size, Progress and Step: the longer side's extent
 * follows Progress, the shorter extent is scaled from it, then N and the halves are derived.
 */
#include "effects/FrameQuantities.h"

#include "platform/gfx/MulDiv.h"

TFrameQuantities ComputeFrameQuantities(int32_t width, int32_t height, int32_t progress, int32_t step)
{
    TFrameQuantities q;
    q.W = width;
    q.H = height;
    q.P = progress;
    if (width >= height) {
        q.L = width;
        q.X = gfx::MulDiv(width, progress, 100);
        // For 640x480 at Progress 50: X = 320, Y = 320 * 480 / 640 = 240.
        q.Y = gfx::MulDiv(q.X, height, width);
    } else {
        q.L = height;
        q.Y = gfx::MulDiv(height, progress, 100);
        q.X = gfx::MulDiv(q.Y, width, height);
    }
    q.N = gfx::MulDiv(q.L, step, 90);
    q.hx = gfx::Div(q.X, 2);
    q.hy = gfx::Div(q.Y, 2);
    q.hW = gfx::Div(width, 2);
    q.hH = gfx::Div(height, 2);
    return q;
}
