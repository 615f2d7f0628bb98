#include "show/Veskoscreen.h"

#include "platform/NameRules.h"
#include "platform/gfx/Random.h"
#include "show/Fitting.h"
#include "show/PictureComposer.h"
#include "show/readers/GifReader.h"
#ifdef IMAGESAVER_HEIF_READER
#include "show/readers/HeifReader.h"
#endif
#include "show/readers/JpegReader.h"
#include "show/readers/PngReader.h"
#include "show/readers/TiffReader.h"
#include "show/readers/WebpReader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>

namespace {

bool IsJpegExtension(std::string_view extension) { return extension == ".JPG" || extension == ".JPEG"; }

bool IsGifExtension(std::string_view extension) { return extension == ".GIF"; }

bool IsTiffExtension(std::string_view extension) { return extension == ".TIF" || extension == ".TIFF"; }

#ifdef IMAGESAVER_HEIF_READER
// HEIC photos and AVIF pictures share one container and one reader. A build without that reader
// hands them to the generic loader, as it does any format it has no reader for.
bool IsHeifExtension(std::string_view extension)
{
    return extension == ".HEIC" || extension == ".HEIF" || extension == ".AVIF";
}
#endif

// The size a picture of the given size is decoded at, smaller than its own; nullopt for its own.
// Null: always its own.
using TDecodeSize = std::function<std::optional<TPictureSize>(TPictureSize picture)>;

std::optional<TPictureSize> DecodeSizeOf(const TDecodeSize& decodeSize, int32_t width, int32_t height)
{
    return decodeSize ? decodeSize({width, height}) : std::nullopt;
}

// What reading one picture may hold: the fixed bound less the copies kept beside the reader's
// result, which are the file's content when it comes from memory and the picture shrunk on the
// way (never larger than `shrunkBound`).
platform::PictureLimits LimitsBeside(const platform::PictureSource& source, std::optional<TPictureSize> shrunkBound,
                                     std::function<bool()> keepReading)
{
    platform::PictureLimits limits;
    limits.keepReading = std::move(keepReading);
    if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source))
        limits.maxBytes -= static_cast<int64_t>(bytes->size());
    if (shrunkBound)
        limits.maxBytes -= platform::BitmapBytes(shrunkBound->width, shrunkBound->height);
    return limits;
}

// Reads a JPEG picture. When it is to be decoded smaller, the decoder itself scales down by up
// to 1/8 and its rows are averaged to the smaller size as they come: the result is what decoding
// at full size and then shrinking would give, at a fraction of the time and memory. A picture
// turned upright is sized by its upright size.
gfx::Bitmap ReadJpegShrinking(const platform::PictureSource& source, const TDecodeSize& decodeSize,
                              const platform::PictureLimits& limits, TExifRotation rotation)
{
    TJpegReader reader(source, limits, rotation);
    const std::optional<TPictureSize> shrunk = DecodeSizeOf(decodeSize, reader.Width(), reader.Height());
    if (!shrunk)
        return reader.Decode();
    return reader.DecodeFitted(shrunk->width, shrunk->height);
}

// Reads a picture that comes out row by row; when it is to be decoded smaller, the rows are
// averaged down as they arrive, so the picture never exists at full size.
gfx::Bitmap ReadRowsShrinking(TRowReader&& reader, const TDecodeSize& decodeSize,
                              const platform::PictureLimits& limits)
{
    const std::optional<TPictureSize> shrunk = DecodeSizeOf(decodeSize, reader.Width(), reader.Height());
    return shrunk ? ReadRows(reader, shrunk->width, shrunk->height, limits) : ReadRows(reader, limits);
}

// Reads a WebP picture, shrunk by the decoder itself when it is to be decoded smaller.
gfx::Bitmap ReadWebpShrinking(const TWebpReader& reader, const TDecodeSize& decodeSize)
{
    const std::optional<TPictureSize> shrunk = DecodeSizeOf(decodeSize, reader.Width(), reader.Height());
    return shrunk ? reader.Decode(shrunk->width, shrunk->height) : reader.Decode();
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

namespace {

// ReadPictureFile with the decoded size chosen by `decodeSize`, whose results are never larger
// than `shrunkBound`.
gfx::Bitmap ReadPictureAt(const TShowServices& services, const platform::PictureSource& source,
                          const std::filesystem::path& name, gfx::ColorRef background, const TDecodeSize& decodeSize,
                          std::optional<TPictureSize> shrunkBound, TExifRotation rotation,
                          std::function<bool()> keepReading)
{
    const std::string extension = UpperCaseExtension(name);
    const platform::PictureLimits limits = LimitsBeside(source, shrunkBound, std::move(keepReading));
    if (IsJpegExtension(extension))
        return ReadJpegShrinking(source, decodeSize, limits, rotation);
    if (IsGifExtension(extension))
        return ReadGif(source, background, limits);
    if (extension == ".PNG")
        return ReadRowsShrinking(TPngReader(source, background, limits), decodeSize, limits);
    if (IsTiffExtension(extension))
        return ReadRowsShrinking(TTiffReader(source, background, limits), decodeSize, limits);
    if (extension == ".WEBP")
        return ReadWebpShrinking(TWebpReader(source, background, limits), decodeSize);
#ifdef IMAGESAVER_HEIF_READER
    if (IsHeifExtension(extension)) {
        const TTransformations turning =
            rotation == TExifRotation::apply ? TTransformations::apply : TTransformations::ignore;
        return ReadRowsShrinking(THeifReader(source, background, limits, turning), decodeSize, limits);
    }
#endif
    return ReadWithGenericLoader(services, source, name, extension, background, limits);
}

// The top-left part of `bitmap` that a screen of `screen` shows.
gfx::Bitmap CutToScreen(gfx::Bitmap bitmap, TPictureSize screen)
{
    const int32_t width = std::min(bitmap.Width(), screen.width);
    const int32_t height = std::min(bitmap.Height(), screen.height);
    if (width == bitmap.Width() && height == bitmap.Height())
        return bitmap;
    gfx::Bitmap part(width, height);
    const size_t rowBytes = static_cast<size_t>(width) * gfx::Bitmap::kBytesPerPixel;
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(part.Row(y), bitmap.Row(y), rowBytes);
    return part;
}

} // namespace

gfx::Bitmap ReadPictureFile(const TShowServices& services, const platform::PictureSource& source,
                            const std::filesystem::path& name, gfx::ColorRef background,
                            std::optional<TPictureSize> fitScreen, TExifRotation rotation,
                            std::function<bool()> keepReading)
{
    TDecodeSize fitted;
    if (fitScreen)
        fitted = [screen = *fitScreen](TPictureSize picture) { return FittedPictureSize(picture, screen, false); };
    return ReadPictureAt(services, source, name, background, fitted, fitScreen, rotation, std::move(keepReading));
}

gfx::Bitmap ReadBackgroundFile(const TShowServices& services, const std::filesystem::path& file,
                               gfx::ColorRef background, TPictureSize screen, bool tiled, TExifRotation rotation,
                               std::function<bool()> keepReading)
{
    if (screen.width <= 0 || screen.height <= 0)
        return ReadPictureFile(services, file, file, background, std::nullopt, rotation, std::move(keepReading));
    if (tiled) {
        return CutToScreen(ReadPictureFile(services, file, file, background, std::nullopt, rotation,
                                           std::move(keepReading)),
                           screen);
    }
    // Stretched over the screen, the picture loses on each side whatever the screen has fewer
    // pixels for; the side that the screen enlarges is kept as it is.
    const TDecodeSize withinScreen = [screen](TPictureSize picture) -> std::optional<TPictureSize> {
        if (picture.width <= screen.width && picture.height <= screen.height)
            return std::nullopt;
        return TPictureSize{std::min(picture.width, screen.width), std::min(picture.height, screen.height)};
    };
    return ReadPictureAt(services, file, file, background, withinScreen, screen, rotation, std::move(keepReading));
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
        settings.bgImage = BgImage->SharedGraphic();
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
        LastPicture->SetBitmap(std::move(composed.lastPicture));
    }
    if (composed.pictureRect)
        PictureRect = *composed.pictureRect;
    picture_.SetBitmap(std::move(composed.picture));
}
