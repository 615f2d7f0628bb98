#include "show/readers/WebpReader.h"

#include "show/readers/Resample.h"
#include "show/readers/RowReader.h"

#include <fstream>
#include <memory>
#include <string>
#include <variant>

#include <webp/decode.h>

using platform::TPictureError;

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path, const platform::PictureLimits& limits)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw TPictureError("cannot open " + path.string());
    const std::streamoff size = in.tellg();
    platform::CheckPictureMemory(size, limits);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw TPictureError("cannot read " + path.string());
    return bytes;
}

struct OutputFree {
    void operator()(WebPDecBuffer* buffer) const { WebPFreeDecBuffer(buffer); }
};

} // namespace

TWebpReader::TWebpReader(const platform::PictureSource& source, gfx::ColorRef background,
                         const platform::PictureLimits& limits)
    : background_(background), limits_(limits)
{
    if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source)) {
        bytes_ = *bytes;
    } else {
        fileBytes_ = ReadFile(std::get<std::filesystem::path>(source), limits);
        bytes_ = fileBytes_;
        limits_.maxBytes -= static_cast<int64_t>(fileBytes_.size());
    }
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(bytes_.data(), bytes_.size(), &features) != VP8_STATUS_OK)
        throw TPictureError("WebP: not a picture this decoder reads");
    if (features.has_animation != 0)
        throw TPictureError("WebP: an animation, not a still picture");
    platform::CheckPictureSize(features.width, features.height, limits_);
    width_ = features.width;
    height_ = features.height;
    lossless_ = features.format == 2;
    alpha_ = features.has_alpha != 0;
}

gfx::Bitmap TWebpReader::Decode(int32_t width, int32_t height) const
{
    // While it scales, libwebp averages a lossy picture's colour planes apart from its alpha, so
    // the colour hidden under transparent pixels bleeds into their neighbours. Such a picture is
    // decoded at full size and its premultiplied rows averaged here; every other is scaled by the
    // decoder, which then never holds it at full size.
    const bool decoderScales = lossless_ || !alpha_;
    const int32_t decodedWidth = decoderScales ? width : width_;
    const int32_t decodedHeight = decoderScales ? height : height_;

    // A lossless picture is decoded whole at 32 bits before it is scaled; a lossy one needs a
    // few rows of its planes, and its alpha plane whole. Then the 32-bit output and the result.
    const int64_t pixels = int64_t{width_} * height_;
    const int64_t decoder = lossless_ ? pixels * 4 + int64_t{width_} * 64 : int64_t{width_} * 96 + (alpha_ ? pixels : 0);
    const int64_t output = int64_t{decodedWidth} * decodedHeight * 4;
    platform::CheckPictureMemory(decoder + output + platform::BitmapBytes(width, height), limits_);

    WebPDecoderConfig config;
    if (WebPInitDecoderConfig(&config) == 0)
        throw TPictureError("WebP: the decoder library does not match");
    if (decodedWidth != width_ || decodedHeight != height_) {
        config.options.use_scaling = 1;
        config.options.scaled_width = decodedWidth;
        config.options.scaled_height = decodedHeight;
    }
    // A lossy picture's in-loop filtering then runs on a second thread beside the decoding.
    config.options.use_threads = 1;
    // Premultiplied, so that averaging weighs each colour by how opaque it is.
    config.output.colorspace = MODE_bgrA;
    const std::unique_ptr<WebPDecBuffer, OutputFree> freeOutput(&config.output);
    const VP8StatusCode status = WebPDecode(bytes_.data(), bytes_.size(), &config);
    if (status != VP8_STATUS_OK)
        throw TPictureError("WebP: cannot decode (status " + std::to_string(status) + ")");

    const WebPRGBABuffer& bgra = config.output.u.RGBA;
    std::vector<uint8_t> row(static_cast<size_t>(decodedWidth) * gfx::Bitmap::kBytesPerPixel);
    int32_t y = 0;
    const auto nextRow = [&]() -> const uint8_t* {
        FlattenBgraRow(bgra.rgba + static_cast<ptrdiff_t>(y++) * bgra.stride, row.data(), decodedWidth, background_,
                       TAlpha::premultiplied);
        return row.data();
    };
    return ResampleRows(decodedWidth, decodedHeight, nextRow, width, height);
}
