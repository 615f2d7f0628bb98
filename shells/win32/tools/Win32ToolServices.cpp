#include "shells/win32/tools/Win32ToolServices.h"

#include "platform/FileSystem.h"
#include "shells/win32/platform/WicImaging.h"

#include <windows.h>
#include <urlmon.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <span>
#include <string_view>

namespace {

// The most of a file that content sniffing looks at.
constexpr size_t kSniffedBytes = 256;

bool IsMpegAudio(std::span<const uint8_t> head)
{
    if (head.size() >= 3 && head[0] == 'I' && head[1] == 'D' && head[2] == '3')
        return true;
    // A frame header: eleven bits of sync, then a version and a layer that are not the reserved
    // values.
    return head.size() >= 2 && head[0] == 0xff && (head[1] & 0xe0) == 0xe0 && (head[1] & 0x18) != 0x08 &&
           (head[1] & 0x06) != 0x00;
}

bool IsOgg(std::span<const uint8_t> head)
{
    return head.size() >= 4 && std::equal(head.begin(), head.begin() + 4, "OggS");
}

bool SystemCallsItSound(std::span<const uint8_t> head)
{
    LPWSTR type = nullptr;
    if (FAILED(::FindMimeFromData(nullptr, nullptr, const_cast<uint8_t*>(head.data()), static_cast<DWORD>(head.size()),
                                  nullptr, FMFD_DEFAULT, &type, 0)))
        return false;
    const bool sound = std::wstring_view(type).starts_with(L"audio/");
    ::CoTaskMemFree(type);
    return sound;
}

} // namespace

const platform::CaptionRenderer& TWin32ToolServices::Captions()
{
    if (!captions_)
        captions_.emplace();
    return *captions_;
}

bool TWin32ToolServices::HoldsSound(const std::string& file)
{
    std::array<uint8_t, kSniffedBytes> bytes{};
    std::ifstream in(platform::ToFileSystemPath(file), std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    const std::span<const uint8_t> head(bytes.data(), static_cast<size_t>(in.gcount()));
    return !head.empty() && (SystemCallsItSound(head) || IsMpegAudio(head) || IsOgg(head));
}

std::optional<gfx::Bitmap> TWin32ToolServices::ReadPicture(const std::string& path)
{
    try {
        const platform::ComApartment apartment;
        const auto factory = platform::ImagingFactory();
        const auto stream = platform::OpenPictureStream(*factory.Get(), platform::ToFileSystemPath(path));
        platform::ComPtr<IWICBitmapDecoder> decoder;
        platform::CheckPicture(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                                                &decoder),
                               "no picture the system reads");
        platform::ComPtr<IWICBitmapFrameDecode> frame;
        platform::CheckPicture(decoder->GetFrame(0, &frame), "the picture is damaged");
        // The colours as they are, as the tool reads pictures on every system.
        return platform::DecodeFrame(*factory.Get(), *frame.Get(), 0, platform::TAlpha::ignore, {});
    } catch (const platform::TPictureError&) {
        // The caller names the file in its own message.
        return std::nullopt;
    }
}

bool TWin32ToolServices::WritePng(const std::string& path, const gfx::Bitmap& bitmap)
{
    try {
        const platform::ComApartment apartment;
        const auto factory = platform::ImagingFactory();
        platform::ComPtr<IWICStream> stream;
        platform::ComPtr<IWICBitmapEncoder> encoder;
        platform::ComPtr<IWICBitmapFrameEncode> frame;
        // The bitmap's own rows (blue, green, red, padded to 4 bytes) go in as they are, in a
        // format that the system's PNG encoder takes without a conversion.
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        const auto width = static_cast<UINT>(bitmap.Width());
        const auto height = static_cast<UINT>(bitmap.Height());
        const auto stride = static_cast<UINT>(bitmap.Stride());
        // Each step needs the one before; the first failure ends the writing.
        return SUCCEEDED(factory->CreateStream(&stream)) &&
               SUCCEEDED(stream->InitializeFromFilename(platform::ToFileSystemPath(path).c_str(), GENERIC_WRITE)) &&
               SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
               SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
               SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
               SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
               format == GUID_WICPixelFormat24bppBGR &&
               SUCCEEDED(frame->WritePixels(height, stride, stride * height, const_cast<uint8_t*>(bitmap.Data()))) &&
               SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    } catch (const platform::TPictureError&) {
        // No COM or no imaging components on this system.
        return false;
    }
}
