#pragma once

#include "platform/PictureLoader.h"
#include "platform/gfx/Color.h"
#include "show/readers/RowReader.h"

#include <memory>

// Whether a picture's own instructions to turn, mirror or crop it are followed.
enum class TTransformations { ignore, apply };

// Reads the primary picture of a HEIF file: HEIC photos (HEVC) and AVIF pictures (AV1) alike, as
// both share the container. Half-transparent parts are drawn onto `background`.
//
// Phones store a photo as stored by the sensor plus the turn and mirror that make it upright, in
// the container itself. With TTransformations::apply (what viewers do) the picture comes out
// upright and the reported size is the upright one; with ignore, the stored pixels and size.
//
// Opening reads and checks the header only, so a picture over the limits is refused before any
// pixel is decoded. The video decoders have no reduced decoding, so the first row decodes the
// whole picture; its rows are then handed out one at a time (BufferBytes counts that picture).
//
// Every failure (unreadable, corrupt, truncated, too large for the limits' size or memory, or
// coded in a way no installed decoder reads) throws platform::TPictureError. Bytes in memory
// must stay alive until the reader is gone.
class THeifReader final : public TRowReader {
public:
    THeifReader(const platform::PictureSource& source, gfx::ColorRef background,
                const platform::PictureLimits& limits = {},
                TTransformations transformations = TTransformations::apply);
    ~THeifReader() override;

    THeifReader(const THeifReader&) = delete;
    THeifReader& operator=(const THeifReader&) = delete;

    [[nodiscard]] int32_t Width() const override;
    [[nodiscard]] int32_t Height() const override;
    [[nodiscard]] const uint8_t* NextRow() override;
    [[nodiscard]] int64_t BufferBytes() const override;

private:
    struct Session;
    std::unique_ptr<Session> session_;
};
