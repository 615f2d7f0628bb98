#include "show/readers/JpegReader.h"

#include "show/readers/Resample.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it (JpegReader.h brings <cstdio>).
#include <jpeglib.h>
#include <jerror.h>

using platform::TPictureError;

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return. Jumping back over
// C++ frames that own resources would skip their destructors, so every libjpeg call runs inside
// RunGuarded, a frame that owns nothing; the error turns into an exception only after the jump
// has landed there.
struct ErrorManager {
    jpeg_error_mgr base{};
    std::jmp_buf landing{};
    char message[JMSG_LENGTH_MAX] = {};
    // The session's limits, whose keepReading the progress monitor asks.
    const platform::PictureLimits* limits = nullptr;
};

ErrorManager& ErrorsOf(j_common_ptr info)
{
    // `base` is the first member, so the library's pointer to it is a pointer to the whole.
    return *reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void JumpWithMessage(j_common_ptr info, const char* text)
{
    ErrorManager& errors = ErrorsOf(info);
    std::strncpy(errors.message, text, sizeof errors.message - 1);
    std::longjmp(errors.landing, 1);
}

[[noreturn]] void OnFatalError(j_common_ptr info)
{
    // The decoder asks for a backing store only when its whole-image buffers (a progressive
    // file's coefficients) would not fit in the memory it was allowed.
    if (info->err->msg_code == JERR_NO_BACKING_STORE)
        JumpWithMessage(info, "the picture needs too much memory to decode");
    ErrorManager& errors = ErrorsOf(info);
    info->err->format_message(info, errors.message);
    std::longjmp(errors.landing, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return;
    // Scan data that runs out before the last pixel row would come out with a grey lower part:
    // such a picture is refused like a corrupt one. The Huffman decoder says so when it needs
    // bits that are not there. The end of the file alone is no such sign: many writers leave
    // out the end marker after complete scan data. Only in arithmetic coding, where running
    // into a marker is part of the scheme, can the two not be told apart; there the early end
    // is refused as before. Other warnings (stray bytes between markers and the like) are
    // common in files that decode perfectly well, and are ignored.
    const int code = info->err->msg_code;
    const bool arithmetic = reinterpret_cast<j_decompress_ptr>(info)->arith_code != 0;
    if (code == JWRN_HIT_MARKER || (code == JWRN_JPEG_EOF && arithmetic))
        OnFatalError(info);
}

// A progressive file may hold thousands of tiny scans, each costing a pass over the whole
// picture; real encoders write a dozen or so. This bound keeps a hostile file from hanging us.
constexpr int kMaxScans = 500;

void OnProgress(j_common_ptr info)
{
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans)
        JumpWithMessage(info, "too many scans");
    const platform::PictureLimits& limits = *ErrorsOf(info).limits;
    if (limits.keepReading && !limits.keepReading())
        JumpWithMessage(info, "the reading was given up");
}

template <typename Call>
bool RunGuarded(ErrorManager& errors, Call& call)
{
    if (setjmp(errors.landing) != 0)
        return false;
    call();
    return true;
}

uint8_t Scale255(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// CMYK pixels to blue-green-red. Files with an Adobe marker (nearly all CMYK files) store the
// inks inverted, 255 meaning no ink.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int32_t width, bool inverted)
{
    for (int32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const unsigned flip = inverted ? 0 : 255;
        const unsigned c = cmyk[0] ^ flip, m = cmyk[1] ^ flip, y = cmyk[2] ^ flip, k = cmyk[3] ^ flip;
        bgr[0] = Scale255(y, k);
        bgr[1] = Scale255(m, k);
        bgr[2] = Scale255(c, k);
    }
}

} // namespace

struct TJpegReader::Session {
    ErrorManager errors;
    jpeg_progress_mgr progress{};
    jpeg_decompress_struct info{};
    platform::PictureLimits limits;
    TExifRotation rotation = TExifRotation::ignore;
    TOrientation orientation = kUpright;
    bool decoded = false;
    bool cmyk = false;

    Session()
    {
        info.err = jpeg_std_error(&errors.base);
        errors.base.error_exit = OnFatalError;
        errors.base.emit_message = OnMessage;
        progress.progress_monitor = OnProgress;
        errors.limits = &limits;
    }
    // Also right for a structure that was never created: it is zeroed and then frees nothing.
    ~Session() { jpeg_destroy_decompress(&info); }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    template <typename Call>
    void Run(Call call)
    {
        if (!RunGuarded(errors, call))
            throw TPictureError(std::string("JPEG: ") + errors.message);
    }

    template <typename SetSource>
    void Open(SetSource setSource)
    {
        Run([&] {
            jpeg_create_decompress(&info);
            setSource();
            if (rotation == TExifRotation::apply)
                jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
            jpeg_read_header(&info, TRUE);
        });
        info.progress = &progress;
        platform::CheckPictureSize(info.image_width, info.image_height, limits);
        orientation = ReadOrientation();
    }

    // The first APP1 segment that holds an EXIF block decides; an XMP packet may share the
    // marker number.
    TOrientation ReadOrientation() const
    {
        for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
            const std::span<const uint8_t> payload(marker->data, marker->data_length);
            if (marker->marker == JPEG_APP0 + 1 && IsExifBlock(payload))
                return OrientationFromExif(payload);
        }
        return kUpright;
    }

    // The strongest of the decoder's own reductions that still gives minWidth x minHeight.
    void ChooseScale(int32_t minWidth, int32_t minHeight)
    {
        for (const unsigned denominator : {8u, 4u, 2u, 1u}) {
            info.scale_num = 1;
            info.scale_denom = denominator;
            Run([&] { jpeg_calc_output_dimensions(&info); });
            if (static_cast<int64_t>(info.output_width) >= minWidth &&
                static_cast<int64_t>(info.output_height) >= minHeight)
                return;
        }
    }

    // Starts decoding at the strongest reduction that still gives minWidth x minHeight. Beside
    // the decoder's own buffers, the caller holds resultBytes(width, height) for the output size
    // ChooseScale settled on, and a CMYK row when the file is CMYK.
    template <typename ResultBytes>
    void Start(int32_t minWidth, int32_t minHeight, ResultBytes resultBytes)
    {
        if (decoded)
            throw std::logic_error("a JPEG reader decodes only once");
        decoded = true;
        ChooseScale(minWidth, minHeight);
        cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
        info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
        const int64_t width = info.output_width;
        LimitDecoderMemory(resultBytes(width, int64_t{info.output_height}) + (cmyk ? width * 4 : 0));
        Run([&] { jpeg_start_decompress(&info); });
    }

    // jpeg_finish_decompress is left out on purpose: it only reads on to the end marker, and a
    // file that lacks nothing but that marker still gave every pixel. Aborting releases the
    // decoder's buffers at once, before the caller makes its next copy.
    void Finish() { jpeg_abort_decompress(&info); }

    // The picture at the reduced size, whole; turning it upright afterwards holds it twice.
    gfx::Bitmap Decode(int32_t minWidth, int32_t minHeight)
    {
        const int64_t copies = orientation != kUpright ? 2 : 1;
        Start(minWidth, minHeight,
              [&](int64_t width, int64_t height) { return platform::BitmapBytes(width, height) * copies; });
        gfx::Bitmap bitmap(static_cast<int32_t>(info.output_width), static_cast<int32_t>(info.output_height));
        if (cmyk)
            ReadCmykRows(bitmap);
        else
            ReadBgrRows(bitmap);
        Finish();
        return bitmap;
    }

    // The picture averaged down to width x height as the rows come out of the decoder: besides
    // the decoder's buffers only the result and a few rows exist, never the reduced picture.
    gfx::Bitmap DecodeAveraged(int32_t width, int32_t height)
    {
        Start(width, height, [&](int64_t rowWidth, int64_t) {
            // The result, one decoded row, and the averaging's rows of 16- and 32-bit values.
            return platform::BitmapBytes(width, height) + platform::BitmapBytes(rowWidth, 1) +
                   int64_t{width} * 3 * 8;
        });
        const auto outputWidth = static_cast<int32_t>(info.output_width);
        std::vector<uint8_t> row(static_cast<size_t>(outputWidth) * gfx::Bitmap::kBytesPerPixel);
        std::vector<uint8_t> cmykRow(cmyk ? static_cast<size_t>(outputWidth) * 4 : 0);
        const auto nextRow = [&]() -> const uint8_t* {
            JSAMPROW target = cmyk ? cmykRow.data() : row.data();
            Run([&] { jpeg_read_scanlines(&info, &target, 1); });
            if (cmyk)
                CmykToBgr(cmykRow.data(), row.data(), outputWidth, info.saw_Adobe_marker);
            return row.data();
        };
        gfx::Bitmap result =
            ResampleRows(outputWidth, static_cast<int32_t>(info.output_height), nextRow, width, height);
        Finish();
        return result;
    }

    // The decoder may use whatever the limits leave beside `resultBytes`. A baseline file needs
    // little, but a progressive one keeps the coefficients of the whole picture at full size,
    // whatever the reduction: beyond its share the decoder fails instead of allocating.
    void LimitDecoderMemory(int64_t resultBytes)
    {
        platform::CheckPictureMemory(resultBytes, limits);
        info.mem->max_memory_to_use = static_cast<long>(limits.maxBytes - resultBytes);
    }

    // Decodes straight into the bitmap's rows, several at a time as the decoder prefers.
    void ReadBgrRows(gfx::Bitmap& bitmap)
    {
        std::array<JSAMPROW, 16> rows{};
        while (info.output_scanline < info.output_height) {
            const JDIMENSION first = info.output_scanline;
            const JDIMENSION count = std::min<JDIMENSION>(rows.size(), info.output_height - first);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = bitmap.Row(static_cast<int32_t>(first + i));
            Run([&] { jpeg_read_scanlines(&info, rows.data(), count); });
        }
    }

    void ReadCmykRows(gfx::Bitmap& bitmap)
    {
        std::vector<uint8_t> cmykRow(static_cast<size_t>(bitmap.Width()) * 4);
        JSAMPROW row = cmykRow.data();
        while (info.output_scanline < info.output_height) {
            const auto y = static_cast<int32_t>(info.output_scanline);
            Run([&] { jpeg_read_scanlines(&info, &row, 1); });
            CmykToBgr(cmykRow.data(), bitmap.Row(y), bitmap.Width(), info.saw_Adobe_marker);
        }
    }
};

TJpegReader::TJpegReader(const platform::PictureSource& source, const platform::PictureLimits& limits,
                         TExifRotation rotation)
    : session_(std::make_unique<Session>())
{
    session_->limits = limits;
    session_->rotation = rotation;
    if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source)) {
        session_->Open([&] { jpeg_mem_src(&session_->info, bytes->data(), bytes->size()); });
        return;
    }
    const auto& path = std::get<std::filesystem::path>(source);
    file_ = OpenPictureFile(path);
    session_->Open([&] { jpeg_stdio_src(&session_->info, file_.get()); });
}

TJpegReader::~TJpegReader() = default;

int32_t TJpegReader::Width() const
{
    const jpeg_decompress_struct& info = session_->info;
    return static_cast<int32_t>(SwapsSides(Orientation()) ? info.image_height : info.image_width);
}

int32_t TJpegReader::Height() const
{
    const jpeg_decompress_struct& info = session_->info;
    return static_cast<int32_t>(SwapsSides(Orientation()) ? info.image_width : info.image_height);
}

TOrientation TJpegReader::Orientation() const { return session_->orientation; }

gfx::Bitmap TJpegReader::Decode() { return DecodeAtLeast(Width(), Height()); }

gfx::Bitmap TJpegReader::DecodeAtLeast(int32_t minWidth, int32_t minHeight)
{
    if (SwapsSides(Orientation()))
        std::swap(minWidth, minHeight);
    return Upright(session_->Decode(minWidth, minHeight), Orientation());
}

gfx::Bitmap TJpegReader::DecodeFitted(int32_t width, int32_t height)
{
    if (Orientation() != kUpright)
        return Resample(DecodeAtLeast(width, height), width, height);
    return session_->DecodeAveraged(width, height);
}

gfx::Bitmap ReadJpeg(const platform::PictureSource& source, const platform::PictureLimits& limits)
{
    return TJpegReader(source, limits).Decode();
}
