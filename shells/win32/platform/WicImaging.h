#pragma once

#include "platform/PictureLoader.h"
#include "platform/gfx/Bitmap.h"

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <filesystem>
#include <string>

namespace platform {

using Microsoft::WRL::ComPtr;

// COM made ready on the calling thread for as long as the object lives, and the thread left as it
// was found: a thread that already has COM keeps its own apartment, whichever kind it is. Pictures
// are read on the show's worker threads, which nobody else prepares.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool mustLeave_ = false;
};

// Throws TPictureError saying what failed and the system's code, unless `result` is a success.
void CheckPicture(HRESULT result, const std::string& what);

// The system's imaging factory. Needs a live ComApartment on the thread.
[[nodiscard]] ComPtr<IWICImagingFactory> ImagingFactory();

// A stream over the file at `source`, or over the bytes themselves, read in place and never
// written. The bytes must outlive the stream.
[[nodiscard]] ComPtr<IWICStream> OpenPictureStream(IWICImagingFactory& factory, const PictureSource& source);

// How the alpha channel of a decoded picture is taken.
enum class TAlpha {
    blend,  // transparent parts show the background colour
    ignore, // the colours are drawn as they are, opaque
};

// Throws TPictureError unless decoding a picture of width x height stays within `limits`, as
// DecodeFrame counts it. For a format whose decoder draws the whole picture as soon as it is
// opened, so that the size must be checked on the file's own header first.
void CheckDecodable(int64_t width, int64_t height, const PictureLimits& limits);

// Decodes `frame` into a 24-bit bitmap of its own size over `background`. The size is held to
// `limits` before a pixel is decoded, counting a full 32-bit copy in the decoder beside the
// result, and the pixels come a band of rows at a time, with `limits` asked between bands whether
// to go on.
[[nodiscard]] gfx::Bitmap DecodeFrame(IWICImagingFactory& factory, IWICBitmapSource& frame, gfx::ColorRef background,
                                      TAlpha alpha, const PictureLimits& limits);

} // namespace platform
