#include "show/readers/HeifReader.h"

#include "show/readers/CodedSize.h"
#include "show/readers/HeifCanvas.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <libheif/heif.h>
#include <libheif/heif_plugin.h>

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

std::unique_ptr<heif_decoding_options, OptionsFree> DecodingOptions()
{
    std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
    if (!options)
        throw TPictureError("HEIF: out of memory");
    return options;
}

// Before a picture is decoded, its coded streams (the picture or its tiles, and its alpha) go
// through a probe: a decoder of its own that reads the size each stream declares and hands back a
// one-pixel picture instead of decoding. libheif passes the probe exactly the bytes the real
// decoder would get, so no trick of the container can hide a stream from it.
struct ProbeRecord {
    int streams = 0;
    std::optional<TCodedSize> largest;
    bool sizeUnknown = false;
};

// libheif runs the decoder on the thread that asks for the picture (the context is told to use
// no threads of its own), so the record of one probe is the calling thread's.
thread_local ProbeRecord* currentProbe = nullptr;

constexpr const char* kProbeId = "imagesaver-size-probe";

heif_error HeifOk() { return {heif_error_Ok, heif_suberror_Unspecified, "Success"}; }

struct ProbeStream {
    std::vector<uint8_t> bytes;
};

const char* ProbeName() { return "size probe"; }

// Above every real decoder while a probe runs on the calling thread, and no decoder at all
// otherwise. libheif asks for each stream, the tiles of a grid too, on the thread that decodes
// it, so a probe takes every stream of its own picture and no other reader's.
constexpr int kAboveEveryDecoder = 1000;

int ProbeSupports(heif_compression_format format)
{
    const bool coded = format == heif_compression_HEVC || format == heif_compression_AV1;
    return currentProbe != nullptr && coded ? kAboveEveryDecoder : 0;
}

heif_error OutOfMemory() { return {heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"}; }

heif_error ProbeNew(void** decoder)
{
    *decoder = new (std::nothrow) ProbeStream;
    return *decoder != nullptr ? HeifOk() : OutOfMemory();
}

void ProbeFree(void* decoder) { delete static_cast<ProbeStream*>(decoder); }

heif_error ProbePush(void* decoder, const void* data, size_t size)
{
    auto& bytes = static_cast<ProbeStream*>(decoder)->bytes;
    try {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    } catch (const std::bad_alloc&) {
        return OutOfMemory(); // no exception may pass through libheif's C interface
    }
    return HeifOk();
}

// HEVC arrives as NAL units after 4-byte lengths, whose first byte is 0 for any unit under
// 16 MB; an AV1 unit's first byte is never 0 (type 0 is reserved).
std::optional<TCodedSize> DeclaredSize(std::span<const uint8_t> stream)
{
    if (stream.empty())
        return std::nullopt;
    return stream.front() == 0 ? LargestHevcPicture(stream) : LargestAv1Picture(stream);
}

// Notes in the running probe's record the size that a stream declares.
void RecordStream(std::span<const uint8_t> stream)
{
    ++currentProbe->streams;
    std::optional<TCodedSize> size;
    try {
        size = DeclaredSize(stream);
    } catch (const std::bad_alloc&) {
        // No exception may pass through libheif's C interface; the size stays unknown.
    }
    if (!size) {
        currentProbe->sizeUnknown = true;
        return;
    }
    TCodedSize& largest = currentProbe->largest.emplace(currentProbe->largest.value_or(TCodedSize{}));
    largest.width = std::max(largest.width, size->width);
    largest.height = std::max(largest.height, size->height);
}

heif_error ProbeDecode(void* decoder, heif_image** out)
{
    *out = nullptr;
    if (currentProbe == nullptr)
        return {heif_error_Decoder_plugin_error, heif_suberror_Unspecified, "the size probe runs only for a probe"};
    RecordStream(static_cast<ProbeStream*>(decoder)->bytes);
    heif_image* pixel = nullptr;
    heif_error error = heif_image_create(1, 1, heif_colorspace_monochrome, heif_chroma_monochrome, &pixel);
    if (error.code == heif_error_Ok)
        error = heif_image_add_plane(pixel, heif_channel_Y, 1, 1, 8);
    if (error.code != heif_error_Ok) {
        heif_image_release(pixel);
        return error;
    }
    *out = pixel;
    return HeifOk();
}

const heif_decoder_plugin kProbe = {
    .plugin_api_version = 3,
    .get_plugin_name = ProbeName,
    .init_plugin = nullptr,
    .deinit_plugin = nullptr,
    .does_support_format = ProbeSupports,
    .new_decoder = ProbeNew,
    .free_decoder = ProbeFree,
    .push_data = ProbePush,
    .decode_image = ProbeDecode,
    .set_strict_decoding = nullptr,
    .id_name = kProbeId,
};

void RegisterProbe()
{
    static std::once_flag registered;
    std::call_once(registered, [] { Check(heif_register_decoder_plugin(&kProbe)); });
}

// The coded streams of a picture may declare up to a coding block more than the picture's size,
// which the container then crops away.
constexpr int64_t kCodingBlock = 64;

int64_t RoundUpToBlock(int64_t side) { return (side + kCodingBlock - 1) / kCodingBlock * kCodingBlock; }

} // namespace

struct THeifReader::Session {
    std::unique_ptr<heif_context, ContextFree> context{heif_context_alloc()};
    std::unique_ptr<const heif_image_handle, HandleRelease> handle;
    std::unique_ptr<const heif_image, ImageRelease> image;
    TTransformations transformations = TTransformations::apply;
    gfx::ColorRef background = 0;
    bool alpha = false;
    TAlpha alphaKind = TAlpha::straight;
    int32_t storedWidth = 0;
    int32_t storedHeight = 0;
    int64_t canvasPixels = 0;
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
        // Tiles decoded side by side would each hold a decoder's buffers at once; one at a time,
        // a picture holds what BufferBytes counts. It also keeps the probe on this thread.
        heif_context_set_max_decoding_threads(context.get(), 0);
        if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source))
            Check(heif_context_read_from_memory_without_copy(context.get(), bytes->data(), bytes->size(), nullptr));
        else
            Check(heif_context_read_from_file(context.get(), std::get<std::filesystem::path>(source).c_str(), nullptr));
        heif_image_handle* primary = nullptr;
        Check(heif_context_get_primary_image_handle(context.get(), &primary));
        handle.reset(primary);
        // The picture is decoded at its stored size and only then cropped and turned, so both
        // sizes are held to the limits.
        storedWidth = heif_image_handle_get_ispe_width(primary);
        storedHeight = heif_image_handle_get_ispe_height(primary);
        platform::CheckPictureSize(storedWidth, storedHeight, limits);
        const bool upright = transformations == TTransformations::apply;
        width = upright ? heif_image_handle_get_width(primary) : storedWidth;
        height = upright ? heif_image_handle_get_height(primary) : storedHeight;
        platform::CheckPictureSize(width, height, limits);
        // A picture composed of tiles is drawn on a canvas of the size its grid description
        // gives, which libheif allocates before any tile is decoded and checks only against its
        // bound on the sides. Held to the stored size, no canvas outgrows the picture's sides.
        const int32_t storedSide = std::max(storedWidth, storedHeight);
        heif_context_set_maximum_image_size_limit(context.get(), storedSide + 1);
        // Within that, a canvas as wide as the picture and as tall as it is wide still fits: its
        // own size is weighed in BufferBytes.
        if (const std::optional<TCodedSize> canvas = ReadHeifComposition(source)) {
            if (canvas->width > storedSide || canvas->height > storedSide)
                throw TPictureError("HEIF: a picture's canvas is larger than the picture");
            canvasPixels = canvas->width * canvas->height;
        }
        alpha = heif_image_handle_has_alpha_channel(primary) != 0;
        alphaKind = heif_image_handle_is_premultiplied_alpha(primary) != 0 ? TAlpha::premultiplied : TAlpha::straight;
        row.resize(static_cast<size_t>(width) * gfx::Bitmap::kBytesPerPixel);
        bgra.resize(static_cast<size_t>(width) * 4);
    }

    // The decoded picture in its coded form at its stored size, or on the canvas of its grid when
    // that is larger (three planes, up to 16 bits a sample, and alpha), the same cropped, turned
    // and changed to 8-bit interleaved samples, and the row handed out.
    int64_t BufferBytes() const
    {
        const int64_t sampleBytes = heif_image_handle_get_luma_bits_per_pixel(handle.get()) > 8 ? 2 : 1;
        const int64_t channels = alpha ? 4 : 3;
        const int64_t decodedPixels = std::max(int64_t{storedWidth} * storedHeight, canvasPixels);
        return decodedPixels * channels * sampleBytes + int64_t{width} * height * channels + int64_t{width} * 7;
    }

    // Runs libheif over the picture with the probe in place of the decoders, and throws unless
    // every coded stream declares at most the picture's stored size: the decoder allocates what
    // the stream says, whatever the container says. The stand-ins are put together in their own
    // one-plane form, unturned, which costs a fraction of the real picture.
    void CheckCodedSize() const
    {
        RegisterProbe();
        const auto options = DecodingOptions();
        options->ignore_transformations = 1;
        ProbeRecord record;
        heif_image* standIn = nullptr;
        currentProbe = &record;
        const heif_error error =
            heif_decode_image(handle.get(), &standIn, heif_colorspace_undefined, heif_chroma_undefined, options.get());
        currentProbe = nullptr;
        heif_image_release(standIn);
        // A stream the probe did not see, because libheif stopped before it, is never decoded.
        Check(error);
        if (record.streams == 0 || record.sizeUnknown || !record.largest)
            throw TPictureError("HEIF: the picture's coded size cannot be told beforehand");
        if (record.largest->width > RoundUpToBlock(storedWidth) || record.largest->height > RoundUpToBlock(storedHeight))
            throw TPictureError("HEIF: the coded picture (" + std::to_string(record.largest->width) + " x " +
                                std::to_string(record.largest->height) + ") is larger than its header gives");
    }

    void Decode()
    {
        CheckCodedSize();
        const auto options = DecodingOptions();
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
