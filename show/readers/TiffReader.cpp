#include "show/readers/TiffReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <tiffio.h>

using platform::TPictureError;

namespace {

// libtiff reports through handlers given to each file as it is opened, so readers on several
// threads do not share them. The first error is kept: later ones mostly follow from it.
struct ErrorState {
    char message[200] = {};
};

int RecordError(TIFF*, void* state, const char* module, const char* format, va_list arguments)
{
    auto* errors = static_cast<ErrorState*>(state);
    if (errors->message[0] == '\0') {
        const int written = std::snprintf(errors->message, sizeof errors->message, "%s: ", module ? module : "");
        std::vsnprintf(errors->message + written, sizeof errors->message - static_cast<size_t>(written), format,
                       arguments);
    }
    return 1;
}

// Warnings (an unknown tag, a value of an unexpected type) leave a picture that decodes fine.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// A file's content already in memory. libtiff seeks anywhere, including past the end, where
// reading gives nothing.
struct MemoryInput {
    std::span<const uint8_t> bytes;
    toff_t position = 0;
};

tmsize_t ReadMemory(thandle_t handle, void* out, tmsize_t count)
{
    auto* input = static_cast<MemoryInput*>(handle);
    if (count <= 0 || input->position >= input->bytes.size())
        return 0;
    const size_t copied = std::min(static_cast<size_t>(count), input->bytes.size() - input->position);
    std::memcpy(out, input->bytes.data() + input->position, copied);
    input->position += copied;
    return static_cast<tmsize_t>(copied);
}

tmsize_t WriteMemory(thandle_t, void*, tmsize_t) { return 0; }

// Offsets are unsigned; one that stands for a negative step wraps around as it does in libtiff.
toff_t SeekMemory(thandle_t handle, toff_t offset, int whence)
{
    auto* input = static_cast<MemoryInput*>(handle);
    switch (whence) {
    case SEEK_SET:
        input->position = offset;
        break;
    case SEEK_CUR:
        input->position += offset;
        break;
    case SEEK_END:
        input->position = input->bytes.size() + offset;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    return input->position;
}

int CloseMemory(thandle_t) { return 0; }

toff_t MemorySize(thandle_t handle) { return static_cast<MemoryInput*>(handle)->bytes.size(); }

// The content is handed to libtiff as a mapped file, which it reads in place rather than copying
// each strip into a buffer of its own. That is also the path files take (they are mapped), and
// the one on which libtiff 4.5 reads uncompressed tiles at a picture's right edge: copied, it
// refuses them. In read mode libtiff never writes to mapped memory.
int MapMemory(thandle_t handle, void** base, toff_t* size)
{
    const auto* input = static_cast<MemoryInput*>(handle);
    *base = const_cast<uint8_t*>(input->bytes.data());
    *size = input->bytes.size();
    return 1;
}

void UnmapMemory(thandle_t, void*, toff_t) {}

// Windows spells file names in wide characters, and libtiff built there takes them so: a name
// narrowed to the system's code page could lose letters.
TIFF* OpenFile(const std::filesystem::path& path, TIFFOpenOptions* options)
{
#ifdef _WIN32
    return TIFFOpenWExt(path.c_str(), "r", options);
#else
    return TIFFOpenExt(path.c_str(), "r", options);
#endif
}

} // namespace

struct TTiffReader::Session {
    ErrorState errors;
    MemoryInput memory;
    TIFF* tiff = nullptr;
    TIFFRGBAImage image{};
    bool imageBegun = false;
    gfx::ColorRef background = 0;
    int32_t width = 0;
    int32_t height = 0;
    // libtiff decodes a strip, or a row of tiles, at a time: a band of rows across the picture.
    int32_t bandRows = 0;
    int32_t bandTop = 0;
    int32_t bandCount = 0;
    int32_t nextRow = 0;
    // The band as libtiff gives it, one 32-bit red-green-blue-alpha value a pixel, each row
    // turned into blue-green-red-alpha bytes in place before it is drawn onto the background.
    std::vector<uint32_t> band;
    std::vector<uint8_t> row;

    Session() = default;
    ~Session()
    {
        if (imageBegun)
            TIFFRGBAImageEnd(&image);
        if (tiff != nullptr)
            TIFFClose(tiff);
    }

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    [[noreturn]] void Fail(const char* what) const
    {
        throw TPictureError(std::string("TIFF: ") + (errors.message[0] != '\0' ? errors.message : what));
    }

    void Open(const platform::PictureSource& source, const platform::PictureLimits& limits)
    {
        const std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
        if (!options)
            throw TPictureError("TIFF: out of memory");
        TIFFOpenOptionsSetErrorHandlerExtR(options.get(), RecordError, &errors);
        TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
        // No single buffer of libtiff's, whatever a damaged header claims, may pass the limit
        // (at 0 libtiff would allow any size).
        TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(std::max<int64_t>(limits.maxBytes, 1)));
        if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source)) {
            memory.bytes = *bytes;
            tiff = TIFFClientOpenExt("memory", "r", &memory, ReadMemory, WriteMemory, SeekMemory, CloseMemory,
                                     MemorySize, MapMemory, UnmapMemory, options.get());
        } else {
            tiff = OpenFile(std::get<std::filesystem::path>(source), options.get());
        }
        if (tiff == nullptr)
            Fail("cannot open");

        uint32_t fileWidth = 0;
        uint32_t fileHeight = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &fileWidth);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &fileHeight);
        platform::CheckPictureSize(fileWidth, fileHeight, limits);
        width = static_cast<int32_t>(fileWidth);
        height = static_cast<int32_t>(fileHeight);
        bandRows = std::clamp(static_cast<int64_t>(BandRowsStored()), int64_t{1}, int64_t{height});

        char message[1024] = {};
        if (TIFFRGBAImageBegin(&image, tiff, 1, message) == 0)
            throw TPictureError(std::string("TIFF: ") + message);
        imageBegun = true;
        // Rows as stored: asking for the file's own orientation makes libtiff flip nothing.
        image.req_orientation = image.orientation;
        row.resize(static_cast<size_t>(width) * gfx::Bitmap::kBytesPerPixel);
    }

    uint32_t BandRowsStored() const
    {
        uint32_t rows = 0;
        if (TIFFIsTiled(tiff) != 0)
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &rows);
        else
            TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
        return rows;
    }

    // The band, libtiff's decoded strip or tile of every plane and as much again for the data
    // it reads from the file, and the row handed out.
    int64_t BufferBytes() const
    {
        uint16_t planar = PLANARCONFIG_CONTIG;
        uint16_t samples = 1;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
        const int64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        // A damaged header can make a strip larger than any memory. Held to a terabyte, it still
        // exceeds every limit, and the sum below cannot wrap round.
        constexpr uint64_t kTerabyte = uint64_t{1} << 40;
        const uint64_t stored = TIFFIsTiled(tiff) != 0 ? TIFFTileSize64(tiff) : TIFFStripSize64(tiff);
        const auto chunk = static_cast<int64_t>(std::min(stored, kTerabyte));
        return int64_t{width} * bandRows * 4 + 2 * chunk * planes + int64_t{width} * gfx::Bitmap::kBytesPerPixel;
    }

    void DecodeBand()
    {
        bandTop = nextRow;
        bandCount = std::min(bandRows, height - nextRow);
        band.resize(static_cast<size_t>(width) * static_cast<size_t>(bandRows));
        image.row_offset = bandTop;
        image.col_offset = 0;
        if (TIFFRGBAImageGet(&image, band.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(bandCount)) == 0)
            Fail("cannot decode");
    }

    const uint8_t* NextRow()
    {
        if (nextRow >= height)
            throw std::logic_error("a TIFF reader hands out each row once");
        if (nextRow == bandTop + bandCount)
            DecodeBand();
        auto* pixels = reinterpret_cast<uint8_t*>(band.data() + static_cast<size_t>(nextRow - bandTop) * width);
        ToBgra(pixels);
        ++nextRow;
        // libtiff multiplies straight alpha into the colour as it converts.
        FlattenBgraRow(pixels, row.data(), width, background, TAlpha::premultiplied);
        return row.data();
    }

    void ToBgra(uint8_t* pixels) const
    {
        for (int32_t x = 0; x < width; ++x, pixels += 4) {
            uint32_t value = 0;
            std::memcpy(&value, pixels, sizeof value);
            pixels[0] = static_cast<uint8_t>(TIFFGetB(value));
            pixels[1] = static_cast<uint8_t>(TIFFGetG(value));
            pixels[2] = static_cast<uint8_t>(TIFFGetR(value));
            pixels[3] = static_cast<uint8_t>(TIFFGetA(value));
        }
    }
};

TTiffReader::TTiffReader(const platform::PictureSource& source, gfx::ColorRef background,
                         const platform::PictureLimits& limits)
    : session_(std::make_unique<Session>())
{
    session_->background = background;
    session_->Open(source, limits);
}

TTiffReader::~TTiffReader() = default;

int32_t TTiffReader::Width() const { return session_->width; }

int32_t TTiffReader::Height() const { return session_->height; }

const uint8_t* TTiffReader::NextRow() { return session_->NextRow(); }

int64_t TTiffReader::BufferBytes() const { return session_->BufferBytes(); }
