#pragma once

#include "platform/PictureLoader.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"

#include <cstdint>

// A picture reader that hands out its picture one row at a time, top to bottom, already drawn
// onto the background colour. Rows that come out one after another can be averaged down to a
// smaller size as they arrive (ReadRows), so a picture that will be shown smaller never has to
// exist at full size.
class TRowReader {
public:
    virtual ~TRowReader() = default;

    // The picture's size as it will be shown; known once the reader is made.
    [[nodiscard]] virtual int32_t Width() const = 0;
    [[nodiscard]] virtual int32_t Height() const = 0;

    // The next row: Width() pixels, blue-green-red, valid until the next call. Each row is asked
    // for once; a failure throws platform::TPictureError.
    [[nodiscard]] virtual const uint8_t* NextRow() = 0;

    // The most memory the reader itself holds while its rows are read: the decoder's buffers and
    // whatever part of the picture it keeps.
    [[nodiscard]] virtual int64_t BufferBytes() const = 0;
};

// The whole picture of `reader` at width x height: copied row by row when that is its own size,
// otherwise area-averaged to it as the rows come. Besides the result it holds only what the
// reader holds and a few rows; when all of that would exceed the limits' memory, it throws
// TPictureError before the first row is read.
[[nodiscard]] gfx::Bitmap ReadRows(TRowReader& reader, int32_t width, int32_t height,
                                   const platform::PictureLimits& limits);

// The whole picture of `reader` at its own size.
[[nodiscard]] gfx::Bitmap ReadRows(TRowReader& reader, const platform::PictureLimits& limits);

// How the colour of a pixel that is not opaque is stored: as it is (straight), or already
// multiplied by its alpha (premultiplied), as decoders that scale or blend pictures keep it.
enum class TAlpha { straight, premultiplied };

// Draws `width` pixels of blue, green, red and alpha onto `background`, as blue-green-red.
void FlattenBgraRow(const uint8_t* bgra, uint8_t* bgr, int32_t width, gfx::ColorRef background, TAlpha alpha);
