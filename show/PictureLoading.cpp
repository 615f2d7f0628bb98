#include "show/Veskoscreen.h"

#include "platform/NameRules.h"
#include "show/Fitting.h"
#include "show/readers/GifReader.h"
#include "show/readers/HeifReader.h"
#include "show/readers/JpegReader.h"
#include "show/readers/PngReader.h"
#include "show/readers/WebpReader.h"

#include <exception>
#include <string_view>
#include <variant>

namespace {

bool IsJpegExtension(std::string_view extension) { return extension == ".JPG" || extension == ".JPEG"; }

bool IsGifExtension(std::string_view extension) { return extension == ".GIF"; }

// HEIC photos and AVIF pictures share one container and one reader.
bool IsHeifExtension(std::string_view extension)
{
    return extension == ".HEIC" || extension == ".HEIF" || extension == ".AVIF";
}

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

} // namespace

void TCustomVeskoscreen::LoadImageFile(TPicture& holder, const std::filesystem::path& file)
{
    LoadIntoHolder(holder, file, file, std::nullopt);
}

void TCustomVeskoscreen::LoadIntoHolder(TPicture& holder, const platform::PictureSource& source,
                                        const std::filesystem::path& name, std::optional<TPictureSize> fitScreen)
{
    const std::string extension = platform::UpperCaseAscii(platform::ExtractFileExt(name.string()));
    const platform::PictureLimits limits = LimitsBeside(source, fitScreen);
    const bool jpeg = IsJpegExtension(extension);
    if (!jpeg && !IsGifExtension(extension)) {
        holder.SetBitmap(ReadOtherFormat(source, name, extension, limits, fitScreen));
        return;
    }
    // The JPEG and GIF readers fill the holder's own bitmap, so a holder without one is given an
    // empty bitmap before reading. A failed first load therefore still leaves a (zero-size)
    // picture that a transition brings in and completes, and the slideshow goes on.
    if (!holder.HasGraphic())
        holder.SetBitmap(gfx::Bitmap());
    const TExifRotation rotation = AutoRotate ? TExifRotation::apply : TExifRotation::ignore;
    holder.SetBitmap(jpeg ? ReadJpegFitting(source, fitScreen, limits, rotation) : ReadGif(source, color_, limits));
}

// Formats read like the generic loader's (the holder changes only when reading succeeds), but by
// readers of our own that can shrink a large picture while decoding it. Each draws the picture
// onto Color.
gfx::Bitmap TCustomVeskoscreen::ReadOtherFormat(const platform::PictureSource& source,
                                                const std::filesystem::path& name, const std::string& extension,
                                                const platform::PictureLimits& limits,
                                                std::optional<TPictureSize> fitScreen) const
{
    if (extension == ".PNG")
        return ReadRowsFitting(TPngReader(source, color_, limits), fitScreen, limits);
    if (extension == ".WEBP")
        return ReadWebpFitting(TWebpReader(source, color_, limits), fitScreen);
    if (IsHeifExtension(extension)) {
        const TTransformations turning = AutoRotate ? TTransformations::apply : TTransformations::ignore;
        return ReadRowsFitting(THeifReader(source, color_, limits, turning), fitScreen, limits);
    }
    return ReadWithGenericLoader(source, name, extension, limits);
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
