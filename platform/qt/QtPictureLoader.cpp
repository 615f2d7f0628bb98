#include "platform/qt/QtPictureLoader.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <climits>

namespace platform {
namespace {

// ".BMP" or "bmp" to the name Qt's readers go by.
QByteArray FormatName(std::string_view extension)
{
    if (extension.starts_with('.'))
        extension.remove_prefix(1);
    return QByteArray(extension.data(), static_cast<qsizetype>(extension.size())).toLower();
}

// Qt refuses on its own to allocate more than a set number of megabytes for one picture. Its
// readers decode into 32-bit images, so our pixel limit is allowed 4 bytes a pixel.
int AllocationLimitMegabytes(const PictureLimits& limits)
{
    constexpr int64_t kMegabyte = 1 << 20;
    return static_cast<int>(std::min<int64_t>(INT_MAX, (limits.maxPixels * 4 + kMegabyte - 1) / kMegabyte));
}

QImage ReadWithinLimits(const std::filesystem::path& file, const QByteArray& format,
                        const PictureLimits& limits)
{
    if (!QImageReader::supportedImageFormats().contains(format))
        throw TPictureError("unknown picture format \"" + format.toStdString() + "\"");
    QImageReader reader(QString::fromStdString(file.string()), format);
    reader.setAllocationLimit(AllocationLimitMegabytes(limits));
    // Reading the size looks at the header only, so a huge picture is refused before any pixel
    // buffer exists. Some formats cannot tell their size beforehand; those are checked after.
    if (const QSize announced = reader.size(); announced.isValid())
        CheckPictureSize(announced.width(), announced.height(), limits);
    const QImage image = reader.read();
    if (image.isNull())
        throw TPictureError(file.string() + ": " + reader.errorString().toStdString());
    CheckPictureSize(image.width(), image.height(), limits);
    return image;
}

uint8_t Blend(unsigned foreground, unsigned background, unsigned alpha)
{
    return static_cast<uint8_t>((foreground * alpha + background * (255 - alpha) + 127) / 255);
}

// Windows bitmaps are drawn as they are, never blended: an alpha channel in a 32-bit one is
// ignored, so its pixels keep their colour whatever the alpha bytes hold.
bool IsWindowsBitmap(const QByteArray& format) { return format == "bmp" || format == "dib"; }

gfx::Bitmap FlattenOnto(const QImage& image, gfx::ColorRef background, bool opaque)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    gfx::Bitmap bitmap(argb.width(), argb.height());
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uint8_t* out = bitmap.Row(y);
        for (int32_t x = 0; x < bitmap.Width(); ++x, out += 3) {
            const QRgb pixel = in[x];
            const auto alpha = opaque ? 255u : static_cast<unsigned>(qAlpha(pixel));
            out[0] = Blend(qBlue(pixel), gfx::BlueOf(background), alpha);
            out[1] = Blend(qGreen(pixel), gfx::GreenOf(background), alpha);
            out[2] = Blend(qRed(pixel), gfx::RedOf(background), alpha);
        }
    }
    return bitmap;
}

} // namespace

QtPictureLoader::QtPictureLoader(PictureLimits limits) : limits_(limits) {}

gfx::Bitmap QtPictureLoader::Load(const std::filesystem::path& file, std::string_view extension,
                                  gfx::ColorRef background) const
{
    const QByteArray format = FormatName(extension);
    return FlattenOnto(ReadWithinLimits(file, format, limits_), background, IsWindowsBitmap(format));
}

} // namespace platform
