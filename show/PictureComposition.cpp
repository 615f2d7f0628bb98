#include "show/PictureComposer.h"

#include "platform/TextEncoding.h"
#include "platform/gfx/MulDiv.h"
#include "platform/gfx/Raster.h"
#include "show/readers/Resample.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// Distance in pixels between a caption and the picture or screen edge it is placed against.
constexpr int32_t kCaptionMargin = 10;
// The padding makes a picture this many pixels larger than the one it replaces, so no line of
// the previous picture survives at the edges of the transition.
constexpr int32_t kPadding = 3;

} // namespace

TPictureComposer::TPictureComposer(TCompositionSettings settings, TShowServices services, TRandomDraw random)
    : settings_(std::move(settings)), services_(services), random_(std::move(random)), screen_(settings_.screen),
      lastSize_(settings_.lastPicture)
{
}

TComposedPicture TPictureComposer::ReadAndCompose(const platform::PictureSource& source,
                                                  const std::filesystem::path& name,
                                                  std::function<bool()> keepReading)
{
    picture_ = ReadPictureFile(services_, source, name, settings_.color, ScreenToFitWhileDecoding(),
                               ExifRotation(settings_.autoRotate), std::move(keepReading));
    if (settings_.screenFollowsPicture)
        screen_ = PictureSize();
    if (settings_.composeScreen) {
        try {
            if (settings_.fitToScreen)
                FitPicture(settings_.stretchImage);
            pictureRect_ = gfx::Rect{0, 0, picture_.Width(), picture_.Height()};
            ComposeBackground();
            ComposeCaption();
            KeepLastPicture();
            PadPicture();
        } catch (const std::exception&) {
            // A picture that was read is shown as far as it was composed.
        }
    }
    auto picture = std::make_shared<const gfx::Bitmap>(std::move(picture_));
    return {picture, pictureRect_, lastIsPicture_ ? picture : std::move(lastPicture_)};
}

// When the screen follows the picture its size is only known after reading, and the picture
// then fits it anyway.
std::optional<TPictureSize> TPictureComposer::ScreenToFitWhileDecoding() const
{
    if (!settings_.composeScreen || !settings_.fitToScreen || settings_.screenFollowsPicture)
        return std::nullopt;
    return screen_;
}

gfx::Point TPictureComposer::CentredPictureOrigin() const
{
    return {gfx::Div(ScreenWidth() - picture_.Width(), 2), gfx::Div(ScreenHeight() - picture_.Height(), 2)};
}

gfx::Point TPictureComposer::RandomPictureOrigin() const
{
    // Braced initialisation draws x before y, so a seeded generator places pictures repeatably.
    return {RandomOffset(ScreenWidth() - picture_.Width()), RandomOffset(ScreenHeight() - picture_.Height())};
}

// An offset in 0 <= offset < room chosen at random. Without room (a picture as large as the
// screen or larger in this direction) the picture is centred, as it would be without
// RandomPosition, and cropped equally on both sides.
int32_t TPictureComposer::RandomOffset(int32_t room) const { return room > 0 ? random_(room) : gfx::Div(room, 2); }

void TPictureComposer::FitPicture(bool enlarge)
{
    const TPictureSize current = PictureSize();
    const std::optional<TPictureSize> fitted = FittedPictureSize(current, screen_, enlarge);
    // A JPEG may already have been decoded at its fitted size; fitting it again changes nothing.
    if (!fitted || *fitted == current)
        return;
    picture_ = Resample(picture_, fitted->width, fitted->height);
}

void TPictureComposer::ComposeBackground()
{
    const bool random =
        settings_.randomPosition && (picture_.Width() < ScreenWidth() || picture_.Height() < ScreenHeight());
    if (!random && settings_.bgImageMode == biNone)
        return;
    gfx::Bitmap composed(ScreenWidth(), ScreenHeight(), settings_.color);
    DrawBackgroundImage(composed);
    gfx::Draw(composed, random ? RandomPictureOrigin() : CentredPictureOrigin(), picture_);
    picture_ = std::move(composed);
}

void TPictureComposer::DrawBackgroundImage(gfx::Bitmap& canvas) const
{
    const std::shared_ptr<const gfx::Bitmap>& image = settings_.bgImage;
    if (settings_.bgImageMode == biNone || !image || image->IsEmpty())
        return;
    if (settings_.bgImageMode == biTiled)
        gfx::TileDraw(canvas, canvas.Bounds(), *image);
    else
        gfx::DrawWhole(canvas, Resample(*image, canvas.Width(), canvas.Height()));
}

void TPictureComposer::ComposeCaption()
{
    if (settings_.captionText.empty() || settings_.captionPosition == cpNone)
        return;
    // A picture that already fills the screen (one composed on a background, or fitted to it)
    // takes the caption as it is: a new screen would only be covered by it, and at 4K that costs
    // another 25 MB and a copy.
    if (PictureSize() == screen_) {
        DrawCaption(picture_);
        return;
    }
    gfx::Bitmap composed(ScreenWidth(), ScreenHeight(), settings_.color);
    gfx::Draw(composed, CentredPictureOrigin(), picture_);
    DrawCaption(composed);
    picture_ = std::move(composed);
}

void TPictureComposer::DrawCaption(gfx::Bitmap& canvas) const
{
    const platform::CaptionRenderer* renderer = services_.captionRenderer;
    if (renderer == nullptr)
        return;
    // The settings file holds the caption in the Windows code page; the renderer takes UTF-8.
    const std::string text = platform::ToDisplayText(settings_.captionText);
    const platform::TextExtent extent = renderer->Measure(text, settings_.captionFont);
    renderer->Draw(canvas, CaptionOrigin(extent), text, settings_.captionFont);
}

gfx::Point TPictureComposer::CaptionOrigin(platform::TextExtent text) const
{
    const int32_t width = ScreenWidth();
    const int32_t height = ScreenHeight();
    if (settings_.captionPosition == cpAtPoint) {
        gfx::Point at{std::max(settings_.captionX, 0), std::max(settings_.captionY, 0)};
        // A point beyond the screen brings the text back to end at the screen's edge.
        if (at.x > width)
            at.x = width - text.width;
        if (at.y > height)
            at.y = height - text.height;
        return at;
    }
    const int32_t pictureHeight = pictureRect_ ? pictureRect_->Height() : 0;
    const int32_t pictureTop = gfx::Div(height - pictureHeight, 2);
    int32_t y = 0;
    switch (settings_.captionPosition) {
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
        y = height - (text.height + kCaptionMargin);
        break;
    }
    return {std::max(gfx::Div(width - text.width, 2), 0), std::max(y, kCaptionMargin)};
}

void TPictureComposer::KeepLastPicture()
{
    if (lastSize_)
        return;
    lastSize_ = PictureSize();
    lastIsPicture_ = true;
}

void TPictureComposer::PadPicture()
{
    // A background image already fills the whole screen.
    if (settings_.bgImageMode != biNone)
        return;
    const int32_t pictureWidth = picture_.Width();
    const int32_t pictureHeight = picture_.Height();
    gfx::Rect reference; // without a previous picture there is nothing to cover
    if (settings_.padToClient)
        reference = {0, 0, ScreenWidth(), ScreenHeight()};
    else if (lastSize_)
        reference = {0, 0, lastSize_->width, lastSize_->height};
    std::optional<gfx::Bitmap> padded;
    if (settings_.padToClient || reference.Width() > pictureWidth || reference.Height() > pictureHeight) {
        padded.emplace(std::max(pictureWidth, reference.Width()) + kPadding,
                       std::max(pictureHeight, reference.Height()) + kPadding, settings_.color);
        const int32_t left = gfx::Div(padded->Width() - pictureWidth, 2) + 1;
        const int32_t top = gfx::Div(padded->Height() - pictureHeight, 2) + 1;
        gfx::Draw(*padded, {left, top}, picture_);
        pictureRect_ = gfx::Rect{left, top, left + pictureWidth, top + pictureHeight};
    }
    // The next picture is measured against this one as it is, without its padding.
    lastSize_.reset();
    KeepLastPicture();
    if (padded) {
        lastPicture_ = std::make_shared<const gfx::Bitmap>(std::move(picture_));
        lastIsPicture_ = false;
        picture_ = std::move(*padded);
    }
}
