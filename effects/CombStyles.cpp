// Combs: bands 5 pixels thick, 10 pixels apart, that wipe in from the picture's edges. In most
// styles one comb fills first and the bands between its bands follow, so the picture seems to be
// woven in.
#include "effects/RegionFamilies.h"

#include <vector>

namespace {

using gfx::Rect;

constexpr int32_t kBandThickness = 5;
constexpr int32_t kBandPitch = 2 * kBandThickness;

// One axis of the comb, written for horizontal bands: a band runs along the axis (x) over
// `length` and its offset steps across it (y) over `breadth`. Vertical bands are the same with
// the two coordinates swapped.
struct TCombAxis {
    int32_t length;
    int32_t breadth;
    bool vertical;

    // The band from `alongFrom` to `alongTo` at offsets `acrossFrom` to `acrossTo`.
    [[nodiscard]] Rect Band(int32_t alongFrom, int32_t acrossFrom, int32_t alongTo, int32_t acrossTo) const
    {
        if (vertical)
            return {acrossFrom, alongFrom, acrossTo, alongTo};
        return {alongFrom, acrossFrom, alongTo, acrossTo};
    }
};

bool SecondCombFromFar(TCombMode mode)
{
    return mode == cmFarThenFar || mode == cmNearThenFar;
}

bool SecondCombFromNear(TCombMode mode)
{
    return mode == cmNearThenNear || mode == cmFarThenNear;
}

bool FirstCombFromFar(TCombMode mode)
{
    return mode == cmFarThenFar || mode == cmFarThenNear;
}

bool FirstCombFromNear(TCombMode mode)
{
    return mode == cmNearThenNear || mode == cmNearThenFar;
}

// Past the picture's size the first comb is full and the second comb reaches in by the excess.
// The steps run over the second comb's offsets; each also adds the first-comb band before it.
void AddSecondPhase(std::vector<Rect>& bands, const TCombAxis& axis, int32_t extent, TCombMode mode)
{
    const int32_t reach = extent - axis.length;
    for (int32_t i = kBandThickness; i < axis.breadth + kBandThickness; i += kBandPitch) {
        bands.push_back(axis.Band(0, i - kBandThickness, axis.length, i));
        if (SecondCombFromFar(mode))
            bands.push_back(axis.Band(axis.length - reach, i, axis.length, i + kBandThickness));
        else if (SecondCombFromNear(mode))
            bands.push_back(axis.Band(0, i, reach, i + kBandThickness));
    }
}

// Up to the picture's size the first comb fills (in cmBothAtOnce the second comb too, from the
// other edge). A band that would stop within `lead` of the far edge is drawn full at once.
void AddFirstPhase(std::vector<Rect>& bands, const TCombAxis& axis, int32_t extent, int32_t lead,
                   TCombMode mode)
{
    const int32_t reach = extent + lead > axis.length ? axis.length : extent;
    for (int32_t i = 0; i < axis.breadth + kBandThickness; i += kBandPitch) {
        if (FirstCombFromFar(mode) || mode == cmBothAtOnce)
            bands.push_back(axis.Band(axis.length - reach, i, axis.length, i + kBandThickness));
        if (FirstCombFromNear(mode))
            bands.push_back(axis.Band(0, i, reach, i + kBandThickness));
        if (mode == cmBothAtOnce)
            bands.push_back(axis.Band(0, i + kBandThickness, reach, i + kBandPitch));
    }
}

void AddComb(std::vector<Rect>& bands, const TCombAxis& axis, int32_t extent, int32_t lead, TCombMode mode)
{
    if (mode == cmNone)
        return;
    if (extent > axis.length)
        AddSecondPhase(bands, axis, extent, mode);
    else
        AddFirstPhase(bands, axis, extent, lead, mode);
}

// Each comb's extent is a multiple of X (Y): 2X runs a comb through both its phases as X goes
// from 0 to W, X through its first phase only, 0 lays no comb.
struct TCombStyle {
    int style;
    int32_t hScale;
    TCombMode hMode;
    int32_t vScale;
    TCombMode vMode;
    bool usesLead; // the lead is N, or 0 when the style snaps nothing
};

constexpr TCombStyle kCombStyles[] = {
    // Horizontal bands only.
    {60, 2, cmFarThenFar, 0, cmNone, true},
    {61, 2, cmNearThenNear, 0, cmNone, true},
    {62, 2, cmNearThenFar, 0, cmNone, true},
    {63, 2, cmFarThenNear, 0, cmNone, true},
    {64, 1, cmBothAtOnce, 0, cmNone, false},
    // Vertical bands only.
    {71, 0, cmNone, 2, cmFarThenFar, true},
    {72, 0, cmNone, 2, cmNearThenNear, true},
    {73, 0, cmNone, 2, cmNearThenFar, true},
    {74, 0, cmNone, 2, cmFarThenNear, true},
    {75, 0, cmNone, 1, cmBothAtOnce, false},
    // Both: woven.
    {86, 2, cmFarThenFar, 2, cmFarThenFar, true},
    {87, 2, cmFarThenFar, 2, cmNearThenNear, true},
    {88, 2, cmNearThenNear, 2, cmFarThenFar, true},
    {89, 2, cmNearThenNear, 2, cmNearThenNear, true},
    {90, 2, cmNearThenFar, 2, cmNearThenFar, true},
    {91, 2, cmNearThenFar, 2, cmFarThenNear, true},
    {92, 2, cmFarThenNear, 2, cmNearThenFar, true},
    {93, 2, cmFarThenNear, 2, cmFarThenNear, true},
    // Here the horizontal extent never passes W, so only the horizontal first comb fills; the
    // vertical comb that fills both at once completes the picture (and the other way round).
    {94, 1, cmFarThenFar, 1, cmBothAtOnce, true},
    {95, 1, cmNearThenNear, 1, cmBothAtOnce, true},
    {96, 1, cmBothAtOnce, 1, cmFarThenFar, true},
    {97, 1, cmBothAtOnce, 1, cmNearThenNear, true},
    {98, 1, cmBothAtOnce, 1, cmBothAtOnce, false},
};

// Style 99: only the pixels that both weaves have reached, one from the far edges and one from
// the near edges. Both are whole at Progress 100.
gfx::Region MeetingWeaves(const TFrameQuantities& q)
{
    gfx::Region meeting = CombRegion(2 * q.X, 2 * q.Y, q.W, q.H, q.N, cmFarThenFar, cmFarThenFar);
    meeting.Intersect(CombRegion(2 * q.X, 2 * q.Y, q.W, q.H, q.N, cmNearThenNear, cmNearThenNear));
    return meeting;
}

} // namespace

gfx::Region CombRegion(int32_t hExt, int32_t vExt, int32_t W, int32_t H, int32_t lead, TCombMode hMode,
                       TCombMode vMode)
{
    // A comb holds thousands of bands on a large picture: they are gathered and banded in one
    // pass rather than united one at a time.
    std::vector<Rect> bands;
    AddComb(bands, {W, H, false}, hExt, lead, hMode);
    AddComb(bands, {H, W, true}, vExt, lead, vMode);
    return gfx::Region::FromRects(bands);
}

void AddCombStyles(TStyleRegistry& registry)
{
    for (const TCombStyle& row : kCombStyles) {
        registry.Add(row.style, TRegionRecipe([row](const TFrameQuantities& q) {
                         return CombRegion(row.hScale * q.X, row.vScale * q.Y, q.W, q.H,
                                           row.usesLead ? q.N : 0, row.hMode, row.vMode);
                     }));
    }
    registry.Add(99, TRegionRecipe(MeetingWeaves));
}
