// libFuzzer entry for every picture reader the show uses. The input's first bytes pick the
// reader the way the file's content would suggest, so the seed corpus can be plain picture
// files; whatever is not recognised goes to the PNG reader.
// The only acceptable failure is platform::TPictureError.

#include "platform/PictureLoader.h"
#include "shells/qt/platform/QtPictureLoader.h"
#include "show/readers/GifReader.h"
#include "show/readers/HeifReader.h"
#include "show/readers/JpegReader.h"
#include "show/readers/PngReader.h"
#include "show/readers/TiffReader.h"
#include "show/readers/WebpReader.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

// Small limits keep each run fast; the size and memory checks themselves are exercised all the
// same.
const platform::PictureLimits kLimits{.maxSide = 4096, .maxPixels = 4 * 1024 * 1024, .maxBytes = 64 << 20};

bool StartsWith(std::span<const uint8_t> bytes, std::string_view magic)
{
    return bytes.size() >= magic.size() &&
           std::equal(magic.begin(), magic.end(), bytes.begin(),
                      [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
}

void ReadJpeg(std::span<const uint8_t> bytes)
{
    TJpegReader reader(bytes, kLimits);
    // Odd sizes also take the reduced decoding path.
    const gfx::Bitmap bitmap = bytes.size() % 2 == 0
                                   ? reader.Decode()
                                   : reader.DecodeAtLeast(reader.Width() / 3, reader.Height() / 3);
    (void)bitmap;
}

// Odd sizes also take the shrinking path, which reads every row on its way.
void ReadRowsOf(TRowReader&& reader, size_t size)
{
    const bool shrink = size % 2 == 1 && reader.Width() > 2 && reader.Height() > 2;
    (void)(shrink ? ReadRows(reader, reader.Width() / 3, reader.Height() / 3, kLimits) : ReadRows(reader, kLimits));
}

void ReadWebp(std::span<const uint8_t> bytes)
{
    const TWebpReader reader(bytes, 0x808080, kLimits);
    const bool shrink = bytes.size() % 2 == 1 && reader.Width() > 2 && reader.Height() > 2;
    (void)(shrink ? reader.Decode(reader.Width() / 3, reader.Height() / 3) : reader.Decode());
}

// The ISO media file box that starts every HEIF file: a size, then "ftyp".
bool IsHeif(std::span<const uint8_t> bytes)
{
    return bytes.size() >= 8 && StartsWith(bytes.subspan(4), "ftyp");
}

void LoadGeneric(std::span<const uint8_t> bytes, std::string_view extension)
{
    (void)platform::QtPictureLoader().Load(bytes, extension, 0x808080, kLimits);
}

void Read(std::span<const uint8_t> bytes)
{
    if (StartsWith(bytes, "\xFF\xD8"))
        ReadJpeg(bytes);
    else if (StartsWith(bytes, "GIF"))
        (void)ReadGif(bytes, 0x808080, kLimits);
    else if (StartsWith(bytes, "BM"))
        LoadGeneric(bytes, ".bmp");
    else if (StartsWith(bytes, std::string_view("\0\0\1\0", 4)))
        LoadGeneric(bytes, ".ico");
    else if (StartsWith(bytes, "RIFF"))
        ReadWebp(bytes);
    else if (IsHeif(bytes))
        ReadRowsOf(THeifReader(bytes, 0x808080, kLimits, bytes.size() % 3 == 0 ? TTransformations::ignore
                                                                               : TTransformations::apply),
                   bytes.size());
    else if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)))
        ReadRowsOf(TTiffReader(bytes, 0x808080, kLimits), bytes.size());
    else
        ReadRowsOf(TPngReader(bytes, 0x808080, kLimits), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        Read({data, size});
    } catch (const platform::TPictureError&) {
    }
    return 0;
}
