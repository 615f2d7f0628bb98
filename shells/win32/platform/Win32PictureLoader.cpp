#include "shells/win32/platform/Win32PictureLoader.h"

#include "platform/FileSystem.h"
#include "platform/NameRules.h"
#include "shells/win32/platform/WicImaging.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace platform {
namespace {

struct TFormat {
    const char* extension;
    const GUID* container;
    TAlpha alpha;
};

// The formats that the show's own readers leave to this loader. Windows bitmaps are drawn as
// they are, never blended: an alpha channel in a 32-bit one is ignored.
constexpr TFormat kFormats[] = {
    {"bmp", &GUID_ContainerFormatBmp, TAlpha::ignore},
    {"dib", &GUID_ContainerFormatBmp, TAlpha::ignore},
    {"ico", &GUID_ContainerFormatIco, TAlpha::blend},
    // Through the codecs that the system's HEIF and AV1 extensions install, where they are.
    {"heic", &GUID_ContainerFormatHeif, TAlpha::blend},
    {"heif", &GUID_ContainerFormatHeif, TAlpha::blend},
    {"avif", &GUID_ContainerFormatHeif, TAlpha::blend},
    {"jxr", &GUID_ContainerFormatWmp, TAlpha::blend},
    {"wdp", &GUID_ContainerFormatWmp, TAlpha::blend},
    {"hdp", &GUID_ContainerFormatWmp, TAlpha::blend},
};

// ".BMP" or "bmp" to the lower-case name the table goes by.
std::string FormatName(std::string_view extension)
{
    if (extension.starts_with('.'))
        extension.remove_prefix(1);
    return FoldCase(std::string(extension));
}

const TFormat& FormatOf(std::string_view extension)
{
    const std::string name = FormatName(extension);
    for (const TFormat& format : kFormats) {
        if (name == format.extension)
            return format;
    }
    throw TPictureError("unknown picture format \"" + name + "\"");
}

// The file's name for messages, or what stands for bytes in memory.
std::string NameOf(const PictureSource& source)
{
    const auto* file = std::get_if<std::filesystem::path>(&source);
    return file ? FromFileSystemPath(*file) : "the picture";
}

// Fills `bytes` from `offset` of the stream; false when the stream ends first.
bool ReadAt(IStream& stream, uint32_t offset, std::span<uint8_t> bytes)
{
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    ULONG read = 0;
    return SUCCEEDED(stream.Seek(position, STREAM_SEEK_SET, nullptr)) &&
           SUCCEEDED(stream.Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read)) && read == bytes.size();
}

uint32_t LittleEndian(const uint8_t* at) { return at[0] | at[1] << 8 | at[2] << 16 | uint32_t{at[3]} << 24; }
uint32_t BigEndian(const uint8_t* at) { return uint32_t{at[0]} << 24 | at[1] << 16 | at[2] << 8 | at[3]; }

// The size that the header of an icon's first picture announces, which is the one decoded: a PNG
// file's, or a Windows bitmap's whose height counts the transparency mask beneath the colours.
// Nothing when the file is too short to tell; the decoder then refuses it itself.
std::optional<std::pair<int64_t, int64_t>> IconPictureSize(IStream& stream)
{
    constexpr size_t kDirectoryBytes = 6;
    std::array<uint8_t, kDirectoryBytes + 16> directory{};
    std::array<uint8_t, 24> header{};
    if (!ReadAt(stream, 0, directory) || !ReadAt(stream, LittleEndian(&directory[kDirectoryBytes + 12]), header))
        return std::nullopt;
    constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::equal(kPngSignature.begin(), kPngSignature.end(), header.begin()))
        return std::pair<int64_t, int64_t>{BigEndian(&header[16]), BigEndian(&header[20])};
    const auto width = static_cast<int32_t>(LittleEndian(&header[4]));
    const auto height = static_cast<int32_t>(LittleEndian(&header[8]));
    return std::pair<int64_t, int64_t>{width, std::abs(int64_t{height}) / 2};
}

// The icon decoder draws a frame's pixels as soon as it gives the frame, so an icon's size is
// held to the limits on the file itself first.
void CheckIconSize(IStream& stream, const PictureLimits& limits, const std::string& name)
{
    if (const auto size = IconPictureSize(stream))
        CheckDecodable(size->first, size->second, limits);
    CheckPicture(stream.Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), name + ": cannot read the file");
}

} // namespace

gfx::Bitmap Win32PictureLoader::Load(const PictureSource& source, std::string_view extension,
                                     gfx::ColorRef background, const PictureLimits& limits) const
{
    const TFormat& format = FormatOf(extension);
    const std::string name = NameOf(source);
    const ComApartment apartment;
    const ComPtr<IWICImagingFactory> factory = ImagingFactory();
    const ComPtr<IWICStream> stream = OpenPictureStream(*factory.Get(), source);
    if (format.container == &GUID_ContainerFormatIco)
        CheckIconSize(*stream.Get(), limits, name);

    ComPtr<IWICBitmapDecoder> decoder;
    CheckPicture(factory->CreateDecoder(*format.container, nullptr, &decoder),
                 name + ": this system has no codec for " + format.extension + " pictures");
    CheckPicture(decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand), name + ": the picture is damaged");
    ComPtr<IWICBitmapFrameDecode> frame;
    CheckPicture(decoder->GetFrame(0, &frame), name + ": the picture is damaged");
    return DecodeFrame(*factory.Get(), *frame.Get(), background, format.alpha, limits);
}

} // namespace platform
