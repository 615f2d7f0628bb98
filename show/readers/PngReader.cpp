#include "show/readers/PngReader.h"

#include "show/readers/PictureFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include <png.h>

using platform::TPictureError;

namespace {

// libpng reports a fatal error by jumping to png_jmpbuf, which must not skip the destructors of
// C++ frames. Every libpng call therefore runs inside RunGuarded, a frame that owns nothing; the
// error becomes an exception only after the jump has landed there.
struct ErrorState {
    char message[200] = {};
};

[[noreturn]] void OnError(png_structp png, png_const_charp text)
{
    auto* errors = static_cast<ErrorState*>(png_get_error_ptr(png));
    std::strncpy(errors->message, text, sizeof errors->message - 1);
    png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, a gamma value out of range) leave a picture that decodes
// fine.
void OnWarning(png_structp, png_const_charp) {}

template <typename Call>
bool RunGuarded(png_structp png, Call& call)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    call();
    return true;
}

// A file's content already in memory, read from front to back.
struct MemoryInput {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count)
{
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (count > input->bytes.size() - input->position)
        png_error(png, "the file ends early");
    std::memcpy(out, input->bytes.data() + input->position, count);
    input->position += count;
}

// The decoder's own memory beside the rows it hands out: the inflater's window and tables, and
// the current and previous rows at up to 16 bits a sample, four samples a pixel.
int64_t DecoderBytes(int64_t width) { return (int64_t{1} << 16) + 2 * width * 8; }

} // namespace

struct TPngReader::Session {
    ErrorState errors;
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryInput memory;
    // Closed when the session goes, after the decoder that reads from it.
    TPictureFile file;
    gfx::ColorRef background = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool interlaced = false;
    // An opaque picture is decoded straight to blue-green-red; one with transparency to
    // blue-green-red-alpha, then drawn onto the background.
    bool opaque = true;
    int32_t nextRow = 0;
    // One decoded row, or the whole picture when it is interlaced.
    std::vector<uint8_t> decoded;
    std::vector<uint8_t> row;

    Session()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, OnError, OnWarning);
        if (png == nullptr)
            throw TPictureError("PNG: out of memory");
        info = png_create_info_struct(png);
    }
    ~Session()
    {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    template <typename Call>
    void Run(Call call)
    {
        if (!RunGuarded(png, call))
            throw TPictureError(std::string("PNG: ") + errors.message);
    }

    void Open(const platform::PictureSource& source, const platform::PictureLimits& limits)
    {
        if (info == nullptr)
            throw TPictureError("PNG: out of memory");
        if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source)) {
            memory.bytes = *bytes;
            png_set_read_fn(png, &memory, ReadFromMemory);
        } else {
            const auto& path = std::get<std::filesystem::path>(source);
            file = OpenPictureFile(path);
            png_init_io(png, file.get());
        }
        // libpng refuses larger headers itself, before it allocates anything for them.
        png_set_user_limits(png, static_cast<png_uint_32>(limits.maxSide), static_cast<png_uint_32>(limits.maxSide));
        Run([&] {
            png_read_info(png, info);
            SetUpTransforms();
        });
        width = static_cast<int32_t>(png_get_image_width(png, info));
        height = static_cast<int32_t>(png_get_image_height(png, info));
        platform::CheckPictureSize(width, height, limits);
        row.resize(static_cast<size_t>(width) * gfx::Bitmap::kBytesPerPixel);
    }

    // Whatever the file stores comes out as 8-bit blue, green, red, and alpha where it has any.
    void SetUpTransforms()
    {
        opaque = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) == 0 &&
                 png_get_valid(png, info, PNG_INFO_tRNS) == 0;
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        interlaced = png_set_interlace_handling(png) > 1;
        png_read_update_info(png, info);
    }

    size_t DecodedRowBytes() const { return static_cast<size_t>(width) * (opaque ? 3 : 4); }

    int64_t BufferBytes() const
    {
        const auto rowBytes = static_cast<int64_t>(DecodedRowBytes());
        return DecoderBytes(width) + rowBytes * (interlaced ? height : 1) + int64_t{width} * gfx::Bitmap::kBytesPerPixel;
    }

    const uint8_t* NextRow()
    {
        if (nextRow >= height)
            throw std::logic_error("a PNG reader hands out each row once");
        const uint8_t* pixels = nullptr;
        if (interlaced) {
            if (nextRow == 0)
                DecodeWhole();
            pixels = decoded.data() + static_cast<size_t>(nextRow) * DecodedRowBytes();
        } else {
            decoded.resize(DecodedRowBytes());
            Run([&] { png_read_row(png, decoded.data(), nullptr); });
            pixels = decoded.data();
        }
        ++nextRow;
        if (opaque)
            return pixels;
        FlattenBgraRow(pixels, row.data(), width, background, TAlpha::straight);
        return row.data();
    }

    void DecodeWhole()
    {
        const size_t rowBytes = DecodedRowBytes();
        decoded.resize(rowBytes * static_cast<size_t>(height));
        std::vector<png_bytep> rows(static_cast<size_t>(height));
        for (size_t y = 0; y < rows.size(); ++y)
            rows[y] = decoded.data() + y * rowBytes;
        Run([&] { png_read_image(png, rows.data()); });
    }
};

TPngReader::TPngReader(const platform::PictureSource& source, gfx::ColorRef background,
                       const platform::PictureLimits& limits)
    : session_(std::make_unique<Session>())
{
    session_->background = background;
    session_->Open(source, limits);
}

TPngReader::~TPngReader() = default;

int32_t TPngReader::Width() const { return session_->width; }

int32_t TPngReader::Height() const { return session_->height; }

const uint8_t* TPngReader::NextRow() { return session_->NextRow(); }

int64_t TPngReader::BufferBytes() const { return session_->BufferBytes(); }
