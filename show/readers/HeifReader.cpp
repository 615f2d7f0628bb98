#include "show/readers/HeifReader.h"

#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <libheif/heif.h>

using platform::TPictureError;

namespace {

void Check(heif_error error)
{
    if (error.code != heif_error_Ok)
        throw TPictureError(std::string("HEIF: ") + (error.message != nullptr ? error.message : "cannot decode"));
}

struct ContextFree {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleRelease {
    void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageRelease {
    void operator()(const heif_image* image) const { heif_image_release(image); }
};
struct OptionsFree {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

} // namespace

struct THeifReader::Session {
    std::unique_ptr<heif_context, ContextFree> context{heif_context_alloc()};
    std::unique_ptr<const heif_image_handle, HandleRelease> handle;
    std::unique_ptr<const heif_image, ImageRelease> image;
    TTransformations transformations = TTransformations::apply;
    gfx::ColorRef background = 0;
    bool alpha = false;
    TAlpha alphaKind = TAlpha::straight;
    int32_t width = 0;
    int32_t height = 0;
    int32_t nextRow = 0;
    std::vector<uint8_t> bgra;
    std::vector<uint8_t> row;

    void Open(const platform::PictureSource& source, const platform::PictureLimits& limits)
    {
        if (!context)
            throw TPictureError("HEIF: out of memory");
        // libheif's own bound on the sides, checked while it reads the boxes that give them.
        heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(limits.maxSide));
        if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source))
            Check(heif_context_read_from_memory_without_copy(context.get(), bytes->data(), bytes->size(), nullptr));
        else
            Check(heif_context_read_from_file(context.get(), std::get<std::filesystem::path>(source).c_str(), nullptr));
        heif_image_handle* primary = nullptr;
        Check(heif_context_get_primary_image_handle(context.get(), &primary));
        handle.reset(primary);
        const bool upright = transformations == TTransformations::apply;
        width = upright ? heif_image_handle_get_width(primary) : heif_image_handle_get_ispe_width(primary);
        height = upright ? heif_image_handle_get_height(primary) : heif_image_handle_get_ispe_height(primary);
        platform::CheckPictureSize(width, height, limits);
        alpha = heif_image_handle_has_alpha_channel(primary) != 0;
        alphaKind = heif_image_handle_is_premultiplied_alpha(primary) != 0 ? TAlpha::premultiplied : TAlpha::straight;
        row.resize(static_cast<size_t>(width) * gfx::Bitmap::kBytesPerPixel);
        bgra.resize(static_cast<size_t>(width) * 4);
    }

    // The decoded picture in its coded form (three planes, up to 16 bits a sample, and alpha),
    // the same turned to 8-bit interleaved samples, and the row handed out.
    int64_t BufferBytes() const
    {
        const int64_t pixels = int64_t{width} * height;
        const int64_t sampleBytes = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8 ? 2 : 1;
        const int64_t channels = alpha ? 4 : 3;
        return pixels * (channels * sampleBytes + channels) + int64_t{width} * 7;
    }

    void Decode()
    {
        std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
        if (!options)
            throw TPictureError("HEIF: out of memory");
        options->ignore_transformations = transformations == TTransformations::ignore ? 1 : 0;
        options->convert_hdr_to_8bit = 1;
        heif_image* decoded = nullptr;
        Check(heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get()));
        image.reset(decoded);
        if (heif_image_get_width(decoded, heif_channel_interleaved) != width ||
            heif_image_get_height(decoded, heif_channel_interleaved) != height)
            throw TPictureError("HEIF: the picture is not of the size its header gives");
    }

    const uint8_t* NextRow()
    {
        if (nextRow >= height)
            throw std::logic_error("a HEIF reader hands out each row once");
        if (!image)
            Decode();
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
        if (plane == nullptr)
            throw TPictureError("HEIF: the decoder gave no pixels");
        const uint8_t* rgb = plane + static_cast<ptrdiff_t>(stride) * nextRow++;
        const int channels = alpha ? 4 : 3;
        for (int32_t x = 0; x < width; ++x, rgb += channels) {
            uint8_t* out = bgra.data() + static_cast<size_t>(x) * 4;
            out[0] = rgb[2];
            out[1] = rgb[1];
            out[2] = rgb[0];
            out[3] = alpha ? rgb[3] : 255;
        }
        FlattenBgraRow(bgra.data(), row.data(), width, background, alphaKind);
        return row.data();
    }
};

THeifReader::THeifReader(const platform::PictureSource& source, gfx::ColorRef background,
                         const platform::PictureLimits& limits, TTransformations transformations)
    : session_(std::make_unique<Session>())
{
    session_->background = background;
    session_->transformations = transformations;
    session_->Open(source, limits);
}

THeifReader::~THeifReader() = default;

int32_t THeifReader::Width() const { return session_->width; }

int32_t THeifReader::Height() const { return session_->height; }

const uint8_t* THeifReader::NextRow() { return session_->NextRow(); }

int64_t THeifReader::BufferBytes() const { return session_->BufferBytes(); }
