#include "show/Veskoscreen.h"

#include "platform/TextEncoding.h"
#include "platform/gfx/MulDiv.h"
#include "platform/gfx/Random.h"
#include "platform/gfx/Raster.h"
#include "show/Fitting.h"
#include "show/readers/Resample.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// Distance in pixels between a caption and the picture or screen edge it is placed against.
constexpr int32_t kCaptionMargin = 10;
// The padding makes a picture this many pixels larger than the one it replaces, so no line of
// the previous picture survives at the edges of the transition.
constexpr int32_t kPadding = 3;

// An offset in 0 <= offset < room chosen at random. Without room (a picture as large as the
// screen or larger in this direction) the picture is centred, as it would be without
// RandomPosition, and cropped equally on both sides.
int32_t RandomOffset(int32_t room) { return room > 0 ? gfx::Random(room) : gfx::Div(room, 2); }

} // namespace

const gfx::Bitmap& TCustomVeskoscreen::LoadedBitmap() const
{
    if (!picture_.HasGraphic())
        throw std::logic_error("composing without a loaded picture");
    return *picture_.Graphic();
}

gfx::Point TCustomVeskoscreen::CentredPictureOrigin() const
{
    return {gfx::Div(width_ - picture_.Width(), 2), gfx::Div(height_ - picture_.Height(), 2)};
}

gfx::Point TCustomVeskoscreen::RandomPictureOrigin() const
{
    // Braced initialisation draws x before y, so a seeded generator places pictures repeatably.
    return {RandomOffset(width_ - picture_.Width()), RandomOffset(height_ - picture_.Height())};
}

void TCustomVeskoscreen::FitPicture(bool enlarge)
{
    const TPictureSize current = PictureSize();
    const std::optional<TPictureSize> fitted = FittedPictureSize(current, ScreenSize(), enlarge);
    // A JPEG may already have been decoded at its fitted size; fitting it again changes nothing.
    if (!fitted || *fitted == current)
        return;
    picture_.SetBitmap(Resample(LoadedBitmap(), fitted->width, fitted->height));
}

void TCustomVeskoscreen::ComposeBackground()
{
    const bool random = RandomPosition && (picture_.Width() < width_ || picture_.Height() < height_);
    if (!random && BgImageMode == biNone)
        return;
    gfx::Bitmap composed(width_, height_, color_);
    DrawBackgroundImage(composed);
    gfx::Draw(composed, random ? RandomPictureOrigin() : CentredPictureOrigin(), LoadedBitmap());
    picture_.SetBitmap(std::move(composed));
}

void TCustomVeskoscreen::DrawBackgroundImage(gfx::Bitmap& canvas) const
{
    const gfx::Bitmap* image = BgImage ? BgImage->Graphic() : nullptr;
    if (BgImageMode == biNone || image == nullptr || image->IsEmpty())
        return;
    if (BgImageMode == biTiled)
        gfx::TileDraw(canvas, canvas.Bounds(), *image);
    else
        gfx::DrawWhole(canvas, Resample(*image, canvas.Width(), canvas.Height()));
}

void TCustomVeskoscreen::ComposeCaption()
{
    if (CaptionText.empty() || CaptionPosition == cpNone)
        return;
    gfx::Bitmap composed(width_, height_, color_);
    gfx::Draw(composed, CentredPictureOrigin(), LoadedBitmap());
    DrawCaption(composed);
    picture_.SetBitmap(std::move(composed));
}

void TCustomVeskoscreen::DrawCaption(gfx::Bitmap& canvas)
{
    const platform::CaptionRenderer* renderer = services_.captionRenderer;
    if (CaptionText.empty() || CaptionPosition == cpNone || renderer == nullptr)
        return;
    // The settings file holds the caption in the Windows code page; the renderer takes UTF-8.
    const std::string text = platform::ToDisplayText(CaptionText);
    const platform::TextExtent extent = renderer->Measure(text, CaptionFont);
    renderer->Draw(canvas, CaptionOrigin(extent), text, CaptionFont);
}

gfx::Point TCustomVeskoscreen::CaptionOrigin(platform::TextExtent text) const
{
    if (CaptionPosition == cpAtPoint) {
        gfx::Point at{std::max(CaptionX, 0), std::max(CaptionY, 0)};
        // A point beyond the screen brings the text back to end at the screen's edge.
        if (at.x > width_)
            at.x = width_ - text.width;
        if (at.y > height_)
            at.y = height_ - text.height;
        return at;
    }
    const int32_t pictureHeight = PictureRect.Height();
    const int32_t pictureTop = gfx::Div(height_ - pictureHeight, 2);
    int32_t y = 0;
    switch (CaptionPosition) {
    case cpBelowPicture:
        y = pictureTop + pictureHeight + kCaptionMargin;
        break;
    case cpAbovePicture:
        y = pictureTop - (text.height + kCaptionMargin);
        break;
    case cpScreenTop:
        y = kCaptionMargin;
        break;
    default: // cpScreenBottom and every value the placements do not name
        y = height_ - (text.height + kCaptionMargin);
        break;
    }
    return {std::max(gfx::Div(width_ - text.width, 2), 0), std::max(y, kCaptionMargin)};
}

void TCustomVeskoscreen::KeepLastPicture()
{
    if (LastPicture)
        return;
    LastPicture = std::make_unique<TPicture>();
    LastPicture->Assign(&picture_);
}

void TCustomVeskoscreen::PadPicture()
{
    // A background image already fills the whole screen.
    if (BgImageMode != biNone)
        return;
    const int32_t pictureWidth = picture_.Width();
    const int32_t pictureHeight = picture_.Height();
    gfx::Rect reference; // without a previous picture there is nothing to cover
    if (PadToClient)
        reference = ClientRect();
    else if (LastPicture)
        reference = {0, 0, LastPicture->Width(), LastPicture->Height()};
    std::optional<gfx::Bitmap> padded;
    if (PadToClient || reference.Width() > pictureWidth || reference.Height() > pictureHeight) {
        padded.emplace(std::max(pictureWidth, reference.Width()) + kPadding,
                       std::max(pictureHeight, reference.Height()) + kPadding, color_);
        const int32_t left = gfx::Div(padded->Width() - pictureWidth, 2) + 1;
        const int32_t top = gfx::Div(padded->Height() - pictureHeight, 2) + 1;
        gfx::Draw(*padded, {left, top}, LoadedBitmap());
        PictureRect = {left, top, left + pictureWidth, top + pictureHeight};
    }
    // The next picture is measured against this one as it is, without its padding.
    LastPicture.reset();
    KeepLastPicture();
    if (padded)
        picture_.SetBitmap(std::move(*padded));
}
