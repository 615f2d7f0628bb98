#pragma once

#include "platform/PictureLoader.h"
#include "platform/gfx/Bitmap.h"
#include "show/readers/Orientation.h"
#include "show/readers/PictureFile.h"

#include <cstdint>
#include <cstdio>
#include <memory>

// Decodes one JPEG picture into a 24-bit bitmap. Opening reads and checks the header only, so a
// caller can look at the full size before choosing how large to decode: a picture that will be
// shrunk to fit the screen can be decoded at 1/2, 1/4 or 1/8 of its size by the decoder itself,
// which is several times faster and needs a fraction of the memory.
//
// A camera that was held sideways stores its picture sideways and says so in the EXIF
// orientation. With TExifRotation::apply the reader turns the picture upright: the sizes it
// reports and takes are then the upright ones, so a caller fits the picture as it will be seen.
//
// Every failure (unreadable, corrupt, truncated, too large for the limits' size or memory)
// throws platform::TPictureError. A reader decodes once; it is neither copied nor moved.
enum class TExifRotation { ignore, apply };

class TJpegReader {
public:
    // Bytes in memory must stay alive until the reader is gone.
    explicit TJpegReader(const platform::PictureSource& source, const platform::PictureLimits& limits = {},
                         TExifRotation rotation = TExifRotation::ignore);
    ~TJpegReader();

    TJpegReader(const TJpegReader&) = delete;
    TJpegReader& operator=(const TJpegReader&) = delete;

    // The picture's full size, as its header gives it (sides swapped when it is turned upright
    // a quarter round).
    [[nodiscard]] int32_t Width() const;
    [[nodiscard]] int32_t Height() const;

    // The orientation the file's EXIF block gives; kUpright when it is ignored or absent.
    [[nodiscard]] TOrientation Orientation() const;

    // The whole picture at full size.
    [[nodiscard]] gfx::Bitmap Decode();

    // The picture at the strongest reduction (1/8, 1/4, 1/2 or none) whose result is still at
    // least minWidth x minHeight, for a caller that shrinks it to that size afterwards. The
    // decoder's buffers and the result (twice over while it is being turned) stay within the
    // limits' memory; the decoder's buffers are gone when this returns.
    [[nodiscard]] gfx::Bitmap DecodeAtLeast(int32_t minWidth, int32_t minHeight);

    // The picture area-averaged to width x height (no larger than its size): decoded at the
    // strongest reduction that still covers that size, each row averaged in as it comes out, so
    // the reduced picture never exists whole. A picture turned upright is decoded whole at that
    // reduction first, as turning needs all of it.
    [[nodiscard]] gfx::Bitmap DecodeFitted(int32_t width, int32_t height);

private:
    struct Session;

    // The file must outlive the decoder session that reads from it, so it is declared first.
    TPictureFile file_;
    std::unique_ptr<Session> session_;
};

// Reads a whole JPEG picture at full size.
[[nodiscard]] gfx::Bitmap ReadJpeg(const platform::PictureSource& source,
                                   const platform::PictureLimits& limits = {});
