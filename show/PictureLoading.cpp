#include "show/Veskoscreen.h"

#include "platform/NameRules.h"
#include "platform/gfx/Random.h"
#include "show/Fitting.h"
#include "show/PictureComposer.h"
#include "show/readers/GifReader.h"
#include "show/readers/HeifReader.h"
#include "show/readers/JpegReader.h"
#include "show/readers/PngReader.h"
#include "show/readers/TiffReader.h"
#include "show/readers/WebpReader.h"

#include <exception>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>

namespace {

bool IsJpegExtension(std::string_view extension) { return extension == ".JPG" || extension == ".JPEG"; }

bool IsGifExtension(std::string_view extension) { return extension == ".GIF"; }

bool IsTiffExtension(std::string_view extension) { return extension == ".TIF" || extension == ".TIFF"; }

// HEIC photos and AVIF pictures share one container and one reader.
bool IsHeifExtension(std::string_view extension)
{
    return extension == ".HEIC" || extension == ".HEIF" || extension == ".AVIF";
}

// What reading one picture may hold: the fixed bound less the copies kept beside the reader's
// result, which are the file's content when it comes from memory and the picture fitted to
// the screen (never larger than the screen).
platform::PictureLimits LimitsBeside(const platform::PictureSource& source, std::optional<TPictureSize> fitScreen,
                                     std::function<bool()> keepReading)
{
    platform::PictureLimits limits;
    limits.keepReading = std::move(keepReading);
    if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source))
        limits.maxBytes -= static_cast<int64_t>(bytes->size());
    if (fitScreen)
        limits.maxBytes -= platform::BitmapBytes(fitScreen->width, fitScreen->height);
    return limits;
}

// Reads a JPEG picture. When `fitScreen` is given and fitting the picture to it will shrink it,
// the decoder itself scales down by up to 1/8 and its rows are averaged to the fitted size as
// they come: the result is what decoding at full size and then fitting would give, at a
// fraction of the time and memory. A picture turned upright is fitted by its upright size.
gfx::Bitmap ReadJpegFitting(const platform::PictureSource& source, std::optional<TPictureSize> fitScreen,
                            const platform::PictureLimits& limits, TExifRotation rotation)
{
    TJpegReader reader(source, limits, rotation);
    const TPictureSize full{reader.Width(), reader.Height()};
    const std::optional<TPictureSize> fitted =
        fitScreen ? FittedPictureSize(full, *fitScreen, false) : std::nullopt;
    if (!fitted)
        return reader.Decode();
    return reader.DecodeFitted(fitted->width, fitted->height);
}

// The size a picture of width x height is decoded at: fitted to `fitScreen` when that shrinks it,
// else nullopt for its own size.
std::optional<TPictureSize> ShrunkSize(int32_t width, int32_t height, std::optional<TPictureSize> fitScreen)
{
    return fitScreen ? FittedPictureSize({width, height}, *fitScreen, false) : std::nullopt;
}

// Reads a picture that comes out row by row; when fitting will shrink it, the rows are averaged
// down to the fitted size as they arrive, so the picture never exists at full size.
gfx::Bitmap ReadRowsFitting(TRowReader&& reader, std::optional<TPictureSize> fitScreen,
                            const platform::PictureLimits& limits)
{
    const std::optional<TPictureSize> fitted = ShrunkSize(reader.Width(), reader.Height(), fitScreen);
    return fitted ? ReadRows(reader, fitted->width, fitted->height, limits) : ReadRows(reader, limits);
}

// Reads a WebP picture, shrunk by the decoder itself when fitting will shrink it.
gfx::Bitmap ReadWebpFitting(const TWebpReader& reader, std::optional<TPictureSize> fitScreen)
{
    const std::optional<TPictureSize> fitted = ShrunkSize(reader.Width(), reader.Height(), fitScreen);
    return fitted ? reader.Decode(fitted->width, fitted->height) : reader.Decode();
}

// The generic loader draws the picture onto the background itself, so transparent parts of
// icons and other formats show it; Windows bitmaps come out opaque.
gfx::Bitmap ReadWithGenericLoader(const TShowServices& services, const platform::PictureSource& source,
                                  const std::filesystem::path& name, const std::string& extension,
                                  gfx::ColorRef background, const platform::PictureLimits& limits)
{
    if (services.pictureLoader == nullptr)
        throw platform::TPictureError("no picture loader for " + name.string());
    return services.pictureLoader->Load(source, extension, background, limits);
}

std::string UpperCaseExtension(const std::filesystem::path& name)
{
    return platform::UpperCaseAscii(platform::ExtractFileExt(name.string()));
}

} // namespace

bool ReadsIntoHolderBitmap(const std::filesystem::path& name)
{
    const std::string extension = UpperCaseExtension(name);
    return IsJpegExtension(extension) || IsGifExtension(extension);
}

gfx::Bitmap ReadPictureFile(const TShowServices& services, const platform::PictureSource& source,
                            const std::filesystem::path& name, gfx::ColorRef background,
                            std::optional<TPictureSize> fitScreen, TExifRotation rotation,
                            std::function<bool()> keepReading)
{
    const std::string extension = UpperCaseExtension(name);
    const platform::PictureLimits limits = LimitsBeside(source, fitScreen, std::move(keepReading));
    if (IsJpegExtension(extension))
        return ReadJpegFitting(source, fitScreen, limits, rotation);
    if (IsGifExtension(extension))
        return ReadGif(source, background, limits);
    if (extension == ".PNG")
        return ReadRowsFitting(TPngReader(source, background, limits), fitScreen, limits);
    if (IsTiffExtension(extension))
        return ReadRowsFitting(TTiffReader(source, background, limits), fitScreen, limits);
    if (extension == ".WEBP")
        return ReadWebpFitting(TWebpReader(source, background, limits), fitScreen);
    if (IsHeifExtension(extension)) {
        const TTransformations turning =
            rotation == TExifRotation::apply ? TTransformations::apply : TTransformations::ignore;
        return ReadRowsFitting(THeifReader(source, background, limits, turning), fitScreen, limits);
    }
    return ReadWithGenericLoader(services, source, name, extension, background, limits);
}

void TCustomVeskoscreen::LoadImageFile(TPicture& holder, const std::filesystem::path& file)
{
    // The JPEG and GIF readers fill the holder's own bitmap, so a holder without one is given an
    // empty bitmap before reading. A failed first load therefore still leaves a (zero-size)
    // picture that a transition brings in and completes, and the slideshow goes on.
    if (ReadsIntoHolderBitmap(file) && !holder.HasGraphic())
        holder.SetBitmap(gfx::Bitmap());
    holder.SetBitmap(ReadPictureFile(services_, file, file, color_, std::nullopt, ExifRotation(AutoRotate)));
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
        if (ReadsIntoHolderBitmap(name) && !picture_.HasGraphic())
            picture_.SetBitmap(gfx::Bitmap()); // as LoadImageFile says why
        TakeComposedPicture(Composer(gfx::Random).ReadAndCompose(source, name));
        load.read = true;
    } catch (const std::exception& error) {
        // A picture that cannot be read is passed over without a word; the show goes on with
        // what Picture holds. Only the caller may want to know why.
        load.failure = error.what();
    }
    return load;
}

TCompositionSettings TCustomVeskoscreen::CompositionSettings() const
{
    TCompositionSettings settings;
    settings.color = color_;
    settings.screen = {width_, height_};
    settings.screenFollowsPicture = autoSize_ && align_ == alNone;
    settings.composeScreen = ComposeScreen;
    settings.autoRotate = AutoRotate;
    settings.fitToScreen = FitToScreen;
    settings.stretchImage = StretchImage;
    settings.padToClient = PadToClient;
    settings.randomPosition = RandomPosition;
    settings.captionText = CaptionText;
    settings.captionFont = CaptionFont;
    settings.captionPosition = CaptionPosition;
    settings.captionX = CaptionX;
    settings.captionY = CaptionY;
    settings.bgImageMode = BgImageMode;
    if (BgImageMode != biNone && BgImage && BgImage->HasGraphic())
        settings.bgImage = *BgImage->Graphic();
    if (LastPicture)
        settings.lastPicture = TPictureSize{LastPicture->Width(), LastPicture->Height()};
    return settings;
}

TPictureComposer TCustomVeskoscreen::Composer(TRandomDraw random) const
{
    return {CompositionSettings(), services_, std::move(random)};
}

void TCustomVeskoscreen::TakeComposedPicture(TComposedPicture composed)
{
    if (composed.lastPicture) {
        LastPicture = std::make_unique<TPicture>();
        LastPicture->SetBitmap(std::move(*composed.lastPicture));
    }
    if (composed.pictureRect)
        PictureRect = *composed.pictureRect;
    picture_.SetBitmap(std::move(composed.picture));
}
