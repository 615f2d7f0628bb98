#include "shells/win32/platform/WicImaging.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace platform {
namespace {

// A band of rows is about this many bytes of 32-bit pixels: large enough that the decoder is
// called a few times for a photo, small enough that giving the reading up comes soon.
constexpr int64_t kBandBytes = int64_t{1} << 20;
constexpr int64_t kDecodedBytesPerPixel = 4;

int32_t RowsPerBand(int64_t width)
{
    return static_cast<int32_t>(std::max<int64_t>(1, kBandBytes / (width * kDecodedBytesPerPixel)));
}

// The most that decoding a picture of width x height holds at once: a decoder that keeps the
// whole picture (as the bitmap and icon decoders do) at 32 bits, one band of converted rows and
// the 24-bit result.
int64_t PeakBytes(int64_t width, int64_t height)
{
    const int64_t rowBytes = width * kDecodedBytesPerPixel;
    const int64_t bandRows = std::min<int64_t>(RowsPerBand(width), height);
    return rowBytes * height + rowBytes * bandRows + BitmapBytes(width, height);
}

uint8_t Blend(unsigned foreground, unsigned background, unsigned alpha)
{
    return static_cast<uint8_t>((foreground * alpha + background * (255 - alpha) + 127) / 255);
}

// Rows of 32-bit blue, green, red, alpha pixels onto the bitmap's rows from `firstRow` on.
void FlattenBand(const std::vector<uint8_t>& band, int32_t rows, int32_t firstRow, gfx::ColorRef background,
                 TAlpha alpha, gfx::Bitmap& bitmap)
{
    const size_t rowBytes = static_cast<size_t>(bitmap.Width()) * kDecodedBytesPerPixel;
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* in = band.data() + static_cast<size_t>(row) * rowBytes;
        uint8_t* out = bitmap.Row(firstRow + row);
        for (int32_t x = 0; x < bitmap.Width(); ++x, in += 4, out += 3) {
            const unsigned opacity = alpha == TAlpha::ignore ? 255u : in[3];
            out[0] = Blend(in[0], gfx::BlueOf(background), opacity);
            out[1] = Blend(in[1], gfx::GreenOf(background), opacity);
            out[2] = Blend(in[2], gfx::RedOf(background), opacity);
        }
    }
}

} // namespace

ComApartment::ComApartment()
{
    // A thread with an apartment of the other kind answers RPC_E_CHANGED_MODE: COM works there
    // all the same, and that apartment is its owner's to end.
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    mustLeave_ = SUCCEEDED(result);
    if (FAILED(result) && result != RPC_E_CHANGED_MODE)
        CheckPicture(result, "cannot start COM");
}

ComApartment::~ComApartment()
{
    if (mustLeave_)
        ::CoUninitialize();
}

void CheckPicture(HRESULT result, const std::string& what)
{
    if (SUCCEEDED(result))
        return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(result));
    throw TPictureError(what + " (" + code + ")");
}

ComPtr<IWICImagingFactory> ImagingFactory()
{
    ComPtr<IWICImagingFactory> factory;
    CheckPicture(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)),
                 "the system's imaging components are missing");
    return factory;
}

ComPtr<IWICStream> OpenPictureStream(IWICImagingFactory& factory, const PictureSource& source)
{
    ComPtr<IWICStream> stream;
    CheckPicture(factory.CreateStream(&stream), "cannot make a picture stream");
    if (const auto* file = std::get_if<std::filesystem::path>(&source)) {
        CheckPicture(stream->InitializeFromFilename(file->c_str(), GENERIC_READ),
                     FromFileSystemPath(*file) + ": cannot open the file");
        return stream;
    }
    const auto bytes = std::get<std::span<const uint8_t>>(source);
    if (bytes.size() > std::numeric_limits<DWORD>::max())
        throw TPictureError("the picture file is too large");
    // The stream only reads from the memory it is given, though its signature does not say so.
    CheckPicture(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
                 "cannot read the picture from memory");
    return stream;
}

void CheckDecodable(int64_t width, int64_t height, const PictureLimits& limits)
{
    CheckPictureSize(width, height, limits);
    CheckPictureMemory(PeakBytes(width, height), limits);
}

gfx::Bitmap DecodeFrame(IWICImagingFactory& factory, IWICBitmapSource& frame, gfx::ColorRef background,
                        TAlpha alpha, const PictureLimits& limits)
{
    UINT width = 0;
    UINT height = 0;
    CheckPicture(frame.GetSize(&width, &height), "cannot read the picture's size");
    CheckDecodable(width, height, limits);

    ComPtr<IWICFormatConverter> converter;
    CheckPicture(factory.CreateFormatConverter(&converter), "cannot convert the picture");
    // Unpremultiplied, so that the colours blend onto the background as on every other reader.
    CheckPicture(converter->Initialize(&frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                       WICBitmapPaletteTypeCustom),
                 "cannot convert the picture to 32 bits a pixel");

    gfx::Bitmap bitmap(static_cast<int32_t>(width), static_cast<int32_t>(height));
    const int32_t bandRows = RowsPerBand(width);
    const UINT rowBytes = width * kDecodedBytesPerPixel;
    std::vector<uint8_t> band(static_cast<size_t>(rowBytes) * static_cast<size_t>(std::min<int64_t>(bandRows, height)));
    for (int32_t top = 0; top < bitmap.Height(); top += bandRows) {
        CheckReadingGoesOn(limits);
        const int32_t rows = std::min(bandRows, bitmap.Height() - top);
        const WICRect area{0, top, static_cast<INT>(width), rows};
        CheckPicture(converter->CopyPixels(&area, rowBytes, rowBytes * static_cast<UINT>(rows), band.data()),
                     "the picture is damaged");
        FlattenBand(band, rows, top, background, alpha, bitmap);
    }
    return bitmap;
}

} // namespace platform
