#include "show/readers/GifReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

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

struct MemoryInput {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int length)
{
    auto& input = *static_cast<MemoryInput*>(gif->UserData);
    const size_t count = std::min(static_cast<size_t>(std::max(length, 0)),
                                  input.bytes.size() - input.position);
    if (count > 0)
        std::memcpy(buffer, input.bytes.data() + input.position, count);
    input.position += count;
    return static_cast<int>(count);
}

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

gfx::Bitmap RenderFirstFrame(GifFileType& gif, gfx::ColorRef background,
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

gfx::Bitmap ReadGif(const std::filesystem::path& file, gfx::ColorRef background,
                    const platform::PictureLimits& limits)
{
    int errorCode = 0;
    const GifHandle gif = Opened(DGifOpenFileName(file.c_str(), &errorCode), errorCode);
    return RenderFirstFrame(*gif, background, limits);
}

gfx::Bitmap ReadGif(std::span<const uint8_t> bytes, gfx::ColorRef background,
                    const platform::PictureLimits& limits)
{
    MemoryInput input{bytes};
    int errorCode = 0;
    const GifHandle gif = Opened(DGifOpen(&input, ReadFromMemory, &errorCode), errorCode);
    return RenderFirstFrame(*gif, background, limits);
}
