#include "show/Veskoscreen.h"

#include "platform/TextEncoding.h"
#include "platform/gfx/MulDiv.h"
#include "platform/gfx/Random.h"
#include "platform/gfx/Raster.h"
#include "show/readers/GifReader.h"
#include "show/readers/JpegReader.h"
#include "show/readers/Resample.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <variant>

namespace {

// Distance in pixels between a caption and the picture or screen edge it is placed against.
constexpr int32_t kCaptionMargin = 10;
// The padding makes a picture this many pixels larger than the one it replaces, so no line of
// the previous picture survives at the edges of the transition.
constexpr int32_t kPadding = 3;

// The text from the last dot of the file name (not of a folder name) with its ASCII letters
// upper-cased; empty when the name has no dot. Folders end at "/" and at "\", the separator the
// settings files were written with.
std::string UpperExtension(const std::filesystem::path& file)
{
    const std::string text = file.string();
    const size_t dot = text.rfind('.');
    const size_t nameStart = text.find_last_of("/\\");
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
        return {};
    std::string extension = text.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return extension;
}

bool IsJpegExtension(std::string_view extension) { return extension == ".JPG" || extension == ".JPEG"; }

bool IsGifExtension(std::string_view extension) { return extension == ".GIF"; }

// What reading one picture may hold: the fixed bound less the copies kept beside the reader's
// result, which are the file's content when it comes from memory and the picture fitted to
// the screen (never larger than the screen).
platform::PictureLimits LimitsBeside(const platform::PictureSource& source, std::optional<TPictureSize> fitScreen)
{
    platform::PictureLimits limits;
    if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source))
        limits.maxBytes -= static_cast<int64_t>(bytes->size());
    if (fitScreen)
        limits.maxBytes -= platform::BitmapBytes(fitScreen->width, fitScreen->height);
    return limits;
}

// Reads a JPEG picture. When `fitScreen` is given and fitting the picture to it will shrink it,
// the decoder itself scales down by up to 1/8 and the rest is averaged to the fitted size: the
// result is what decoding at full size and then fitting would give, at a fraction of the time
// and memory.
gfx::Bitmap ReadJpegFitting(const platform::PictureSource& source, std::optional<TPictureSize> fitScreen,
                            const platform::PictureLimits& limits)
{
    TJpegReader reader(source, limits);
    const TPictureSize full{reader.Width(), reader.Height()};
    const std::optional<TPictureSize> fitted =
        fitScreen ? FittedPictureSize(full, *fitScreen, false) : std::nullopt;
    if (!fitted)
        return reader.Decode();
    return Resample(reader.DecodeAtLeast(fitted->width, fitted->height), fitted->width, fitted->height);
}

// An offset in 0 <= offset < room chosen at random. Without room (a picture as large as the
// screen or larger in this direction) the picture is centred, as it would be without
// RandomPosition, and cropped equally on both sides.
int32_t RandomOffset(int32_t room) { return room > 0 ? gfx::Random(room) : gfx::Div(room, 2); }

} // namespace

std::optional<TPictureSize> FittedPictureSize(TPictureSize picture, TPictureSize screen, bool enlarge)
{
    if (picture.width <= 0 || picture.height <= 0 || screen.width <= 0 || screen.height <= 0)
        return std::nullopt;
    if (!enlarge && picture.width <= screen.width && picture.height <= screen.height)
        return std::nullopt;
    // The ratio is kept as a double and the side divided by it in extended precision, where
    // the platform has it (x86), as the show has always computed it; the conversion truncates.
    // That is why 1200 x 900 on 1920 x 1080 is 1439 wide: 900 / 1080 as a double lies just above
    // 5 / 6, and the extended quotient stays just below 1440 where a double one would round up.
    // On a tie the height limits.
    const double widthRatio = static_cast<double>(picture.width) / screen.width;
    const double heightRatio = static_cast<double>(picture.height) / screen.height;
    const auto shrunk = [](int32_t side, double ratio) {
        return static_cast<int32_t>(static_cast<long double>(side) / ratio);
    };
    if (widthRatio > heightRatio)
        return TPictureSize{screen.width, shrunk(picture.height, widthRatio)};
    return TPictureSize{shrunk(picture.width, heightRatio), screen.height};
}

void TCustomVeskoscreen::LoadImageFile(TPicture& holder, const std::filesystem::path& file)
{
    LoadIntoHolder(holder, file, file, std::nullopt);
}

void TCustomVeskoscreen::LoadIntoHolder(TPicture& holder, const platform::PictureSource& source,
                                        const std::filesystem::path& name, std::optional<TPictureSize> fitScreen)
{
    const std::string extension = UpperExtension(name);
    const platform::PictureLimits limits = LimitsBeside(source, fitScreen);
    const bool jpeg = IsJpegExtension(extension);
    if (!jpeg && !IsGifExtension(extension)) {
        holder.SetBitmap(ReadWithGenericLoader(source, name, extension, limits));
        return;
    }
    // The JPEG and GIF readers fill the holder's own bitmap, so a holder without one is given an
    // empty bitmap before reading. A failed first load therefore still leaves a (zero-size)
    // picture that a transition brings in and completes, and the slideshow goes on.
    if (!holder.HasGraphic())
        holder.SetBitmap(gfx::Bitmap());
    holder.SetBitmap(jpeg ? ReadJpegFitting(source, fitScreen, limits) : ReadGif(source, color_, limits));
}

// The generic loader draws the picture onto Color itself, so transparent parts of icons and
// other formats show Color; Windows bitmaps come out opaque.
gfx::Bitmap TCustomVeskoscreen::ReadWithGenericLoader(const platform::PictureSource& source,
                                                      const std::filesystem::path& name,
                                                      const std::string& extension,
                                                      const platform::PictureLimits& limits) const
{
    if (services_.pictureLoader == nullptr)
        throw platform::TPictureError("no picture loader for " + name.string());
    return services_.pictureLoader->Load(source, extension, color_, limits);
}

TPictureLoad TCustomVeskoscreen::LoadPicture(const std::filesystem::path& file) { return LoadAndCompose(file, file); }

TPictureLoad TCustomVeskoscreen::LoadPictureFromMemory(const std::filesystem::path& name,
                                                       std::span<const uint8_t> bytes)
{
    return LoadAndCompose(bytes, name);
}

TPictureLoad TCustomVeskoscreen::LoadAndCompose(const platform::PictureSource& source,
                                                const std::filesystem::path& name)
{
    TPictureLoad load;
    try {
        LoadIntoHolder(picture_, source, name, ScreenToFitWhileDecoding());
        load.read = true;
        if (!ComposeScreen)
            return load;
        if (FitToScreen)
            FitPicture(StretchImage);
        PictureRect = {0, 0, picture_.Width(), picture_.Height()};
        ComposeBackground();
        ComposeCaption();
        KeepLastPicture();
        PadPicture();
    } catch (const std::exception& error) {
        // A picture that cannot be read or composed is passed over without a word; the show
        // goes on with what Picture holds. Only a failed read is the caller's concern: a
        // picture that was read is shown as far as it was composed.
        if (!load.read)
            load.failure = error.what();
    }
    return load;
}

// When the control takes each picture's own size (AutoSize without alignment), the screen
// size is only known after loading, and the picture then fits it anyway.
std::optional<TPictureSize> TCustomVeskoscreen::ScreenToFitWhileDecoding() const
{
    const bool sizeFollowsPicture = autoSize_ && align_ == alNone;
    if (!ComposeScreen || !FitToScreen || sizeFollowsPicture)
        return std::nullopt;
    return ScreenSize();
}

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
