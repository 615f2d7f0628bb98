#include "shells/qt/platform/QtPictureLoader.h"

#include <QBuffer>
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

// Only the formats the saver promises. Qt's image plugins for other formats are left alone:
// some cannot be bounded at all (an animation whose header declares a small picture and whose
// frames are giant ones takes what memory it likes), and a show has no need of them.
bool IsReadFormat(const QByteArray& format)
{
    static const QByteArrayList formats = {"bmp", "dib", "ico", "png", "jpg", "jpeg", "gif", "webp", "tif", "tiff"};
    return formats.contains(format) && QImageReader::supportedImageFormats().contains(format);
}

// Qt refuses on its own to allocate more than a set number of megabytes for one picture; that
// catches the formats whose header does not tell the size or the pixel format beforehand.
int AllocationLimitMegabytes(const PictureLimits& limits)
{
    // 0 would mean no limit at all.
    return static_cast<int>(std::clamp<int64_t>(limits.maxBytes >> 20, 1, INT_MAX));
}

// The bytes of a Qt image of `size` in `format`, rows padded to 32 bits. A format the header
// does not reveal counts as 64 bits a pixel, the widest that the common readers produce.
int64_t ImageBytes(QSize size, QImage::Format format)
{
    const int64_t bits = format == QImage::Format_Invalid ? 64 : QImage::toPixelFormat(format).bitsPerPixel();
    return (int64_t{size.width()} * bits + 31) / 32 * 4 * size.height();
}

// The most that reading a picture and flattening it holds at once: the decoded image, one row
// of it converted to 32 bits, and the 24-bit bitmap.
int64_t PeakBytes(QSize size, QImage::Format format)
{
    return ImageBytes(size, format) + ImageBytes({size.width(), 1}, QImage::Format_ARGB32) +
           BitmapBytes(size.width(), size.height());
}

void CheckDecodedSize(QSize size, QImage::Format format, const PictureLimits& limits)
{
    CheckPictureSize(size.width(), size.height(), limits);
    CheckPictureMemory(PeakBytes(size, format), limits);
}

QImage ReadWithinLimits(QImageReader& reader, const PictureLimits& limits)
{
    reader.setAllocationLimit(AllocationLimitMegabytes(limits));
    // The size and the pixel format come from the header only, so a picture that would not fit
    // is refused before any pixel buffer exists. Some formats cannot tell their size
    // beforehand; the allocation limit bounds those, and the result is checked before it is
    // copied any further.
    if (const QSize announced = reader.size(); announced.isValid())
        CheckDecodedSize(announced, reader.imageFormat(), limits);
    const QImage image = reader.read();
    if (image.isNull())
        throw TPictureError((reader.fileName().isEmpty() ? "the picture" : reader.fileName().toStdString()) +
                            ": " + reader.errorString().toStdString());
    CheckDecodedSize(image.size(), image.format(), limits);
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
    gfx::Bitmap bitmap(image.width(), image.height());
    for (int32_t y = 0; y < bitmap.Height(); ++y) {
        // A row at a time, so that the picture never exists whole in a third form.
        const QImage argb = image.copy(0, y, image.width(), 1).convertToFormat(QImage::Format_ARGB32);
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(0));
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

gfx::Bitmap QtPictureLoader::Load(const PictureSource& source, std::string_view extension,
                                  gfx::ColorRef background, const PictureLimits& limits) const
{
    const QByteArray format = FormatName(extension);
    if (!IsReadFormat(format))
        throw TPictureError("unknown picture format \"" + format.toStdString() + "\"");
    QBuffer memory;
    QImageReader reader;
    if (const auto* file = std::get_if<std::filesystem::path>(&source)) {
        reader.setFileName(QString::fromStdString(file->string()));
    } else {
        const auto bytes = std::get<std::span<const uint8_t>>(source);
        // Read in place: the bytes are neither copied nor written.
        memory.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size())));
        memory.open(QIODevice::ReadOnly);
        reader.setDevice(&memory);
    }
    reader.setFormat(format);
    return FlattenOnto(ReadWithinLimits(reader, limits), background, IsWindowsBitmap(format));
}

} // namespace platform
