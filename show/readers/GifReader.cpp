#include "show/readers/GifReader.h"

#include "show/readers/PictureFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gif_lib.h>
#include <sys/stat.h>

using platform::TPictureError;

namespace {

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

[[noreturn]] void Fail(int errorCode)
{
    const char* text = GifErrorString(errorCode);
    throw TPictureError(std::string("GIF: ") + (text != nullptr ? text : "unreadable file"));
}

void Check(const GifFileType& gif, int result)
{
    if (result == GIF_ERROR)
        Fail(gif.Error);
}

GifHandle Opened(GifFileType* gif, int errorCode)
{
    if (gif == nullptr)
        Fail(errorCode);
    return GifHandle(gif);
}

// The reader's input, a file or bytes in memory, read through giflib's read callback. It knows
// its size, which bounds how much picture the file can hold.
class GifInput {
public:
    explicit GifInput(const platform::PictureSource& source)
    {
        if (const auto* bytes = std::get_if<std::span<const uint8_t>>(&source)) {
            bytes_ = *bytes;
            size_ = static_cast<int64_t>(bytes->size());
            return;
        }
        const auto& path = std::get<std::filesystem::path>(source);
        file_ = OpenPictureFile(path);
        struct stat status {};
        if (::fstat(::fileno(file_.get()), &status) != 0)
            throw TPictureError("cannot open " + path.string());
        size_ = status.st_size;
    }

    [[nodiscard]] int64_t Size() const { return size_; }

    static int ReadCallback(GifFileType* gif, GifByteType* buffer, int length)
    {
        return static_cast<GifInput*>(gif->UserData)->Read(buffer, static_cast<size_t>(std::max(length, 0)));
    }

private:
    int Read(GifByteType* buffer, size_t length)
    {
        if (file_)
            return static_cast<int>(std::fread(buffer, 1, length, file_.get()));
        const size_t count = std::min(length, bytes_.size() - position_);
        if (count > 0)
            std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        return static_cast<int>(count);
    }

    TPictureFile file_;
    std::span<const uint8_t> bytes_;
    size_t position_ = 0;
    int64_t size_ = 0;
};

// Every code in the compressed data takes at least one bit and stands for at most 4096
// pixels, the longest string a full code table holds. A file too small to fill its screen even
// at that rate ends long before the screen is filled: it was cut short, or made to look larger
// than it is, and is refused before its canvas is allocated.
constexpr int64_t kMostPixelsPerByte = 8 * 4096;

// Reads one extension; a graphic control block updates the transparent colour index.
void ReadExtension(GifFileType& gif, int& transparentIndex)
{
    int code = 0;
    GifByteType* block = nullptr;
    Check(gif, DGifGetExtension(&gif, &code, &block));
    GraphicsControlBlock control{};
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
        transparentIndex = control.TransparentColor;
    while (block != nullptr)
        Check(gif, DGifGetExtensionNext(&gif, &block));
}

// Reads the records before the first frame and that frame's descriptor. Returns the frame's
// transparent colour index, or NO_TRANSPARENT_COLOR.
int ReadUpToFirstFrame(GifFileType& gif)
{
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        Check(gif, DGifGetRecordType(&gif, &record));
        if (record == IMAGE_DESC_RECORD_TYPE) {
            Check(gif, DGifGetImageDesc(&gif));
            return transparentIndex;
        }
        if (record == TERMINATE_RECORD_TYPE)
            throw TPictureError("GIF: the file holds no picture");
        if (record == EXTENSION_RECORD_TYPE)
            ReadExtension(gif, transparentIndex);
    }
}

// The frame rows in the order the file stores them. Interlaced files store every 8th row from
// row 0, then every 8th from row 4, every 4th from row 2 and every 2nd from row 1.
std::vector<int32_t> RowsInStoredOrder(int32_t height, bool interlaced)
{
    struct Pass {
        int32_t first;
        int32_t step;
    };
    static constexpr Pass kInterlacePasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    static constexpr Pass kSequential[] = {{0, 1}};
    std::vector<int32_t> rows;
    rows.reserve(static_cast<size_t>(height));
    for (const Pass& pass : interlaced ? std::span<const Pass>(kInterlacePasses)
                                       : std::span<const Pass>(kSequential))
        for (int32_t y = pass.first; y < height; y += pass.step)
            rows.push_back(y);
    return rows;
}

// Paints one row of colour indexes; transparent pixels and indexes beyond the colour table
// leave what is already there.
void PaintIndexes(uint8_t* bgr, std::span<const GifPixelType> indexes, const ColorMapObject& colors,
                  int transparentIndex)
{
    for (const GifPixelType index : indexes) {
        if (index != transparentIndex && index < colors.ColorCount) {
            const GifColorType& color = colors.Colors[index];
            bgr[0] = color.Blue;
            bgr[1] = color.Green;
            bgr[2] = color.Red;
        }
        bgr += 3;
    }
}

gfx::Bitmap RenderFirstFrame(GifFileType& gif, int64_t inputSize, gfx::ColorRef background,
                             const platform::PictureLimits& limits)
{
    const int transparentIndex = ReadUpToFirstFrame(gif);
    const GifImageDesc& frame = gif.Image;
    const ColorMapObject* colors = frame.ColorMap != nullptr ? frame.ColorMap : gif.SColorMap;
    if (colors == nullptr)
        throw TPictureError("GIF: the picture has no colour table");

    platform::CheckPictureSize(frame.Width, frame.Height, limits);
    const int64_t width = std::max<int64_t>(gif.SWidth, int64_t{frame.Left} + frame.Width);
    const int64_t height = std::max<int64_t>(gif.SHeight, int64_t{frame.Top} + frame.Height);
    platform::CheckPictureSize(width, height, limits);
    if (width * height > inputSize * kMostPixelsPerByte)
        throw TPictureError("GIF: the file ends long before its picture is complete");
    // The canvas and one row of colour indexes; giflib's own state is small and fixed.
    platform::CheckPictureMemory(platform::BitmapBytes(width, height) + frame.Width, limits);

    gfx::Bitmap canvas(static_cast<int32_t>(width), static_cast<int32_t>(height), background);
    std::vector<GifPixelType> indexes(static_cast<size_t>(frame.Width));
    for (const int32_t y : RowsInStoredOrder(frame.Height, frame.Interlace)) {
        Check(gif, DGifGetLine(&gif, indexes.data(), frame.Width));
        PaintIndexes(canvas.Row(frame.Top + y) + static_cast<size_t>(frame.Left) * 3, indexes,
                     *colors, transparentIndex);
    }
    return canvas;
}

} // namespace

gfx::Bitmap ReadGif(const platform::PictureSource& source, gfx::ColorRef background,
                    const platform::PictureLimits& limits)
{
    GifInput input(source);
    int errorCode = 0;
    const GifHandle gif = Opened(DGifOpen(&input, GifInput::ReadCallback, &errorCode), errorCode);
    return RenderFirstFrame(*gif, input.Size(), background, limits);
}
