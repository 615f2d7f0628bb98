// libFuzzer entry for every picture reader the show uses. The input's first bytes pick the
// reader the way the file's content would suggest, so the seed corpus can be plain picture
// files; whatever is not recognised goes to the generic loader under one of its formats.
// The only acceptable failure is platform::TPictureError.

#include "platform/PictureLoader.h"
#include "platform/qt/QtPictureLoader.h"
#include "show/readers/GifReader.h"
#include "show/readers/JpegReader.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

namespace {

// Small limits keep each run fast; the size and memory checks themselves are exercised all the
// same.
constexpr platform::PictureLimits kLimits{.maxSide = 4096, .maxPixels = 4 * 1024 * 1024, .maxBytes = 64 << 20};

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
        LoadGeneric(bytes, ".webp");
    else if (StartsWith(bytes, std::string_view("II*\0", 4)) || StartsWith(bytes, std::string_view("MM\0*", 4)))
        LoadGeneric(bytes, ".tif");
    else
        LoadGeneric(bytes, ".png");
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
