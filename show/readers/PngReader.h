#pragma once

#include "platform/PictureLoader.h"
#include "platform/gfx/Color.h"
#include "show/readers/RowReader.h"

#include <memory>

// Reads a PNG picture row by row, each row drawn onto `background` so that transparent and
// half-transparent parts show that colour. Every bit depth and colour type comes out as 8-bit
// blue-green-red; 16-bit samples are scaled, not cut.
//
// Opening reads and checks the header only. A plain picture is then decoded one row at a time,
// never whole. An interlaced one stores its rows in seven passes over the whole picture, so it
// is decoded whole into the reader before its first row is handed out (within the limits'
// memory, which BufferBytes counts).
//
// Every failure (unreadable, corrupt, truncated, too large for the limits' size or memory)
// throws platform::TPictureError. Bytes in memory must stay alive until the reader is gone.
class TPngReader final : public TRowReader {
public:
    TPngReader(const platform::PictureSource& source, gfx::ColorRef background,
               const platform::PictureLimits& limits = {});
    ~TPngReader() override;

    TPngReader(const TPngReader&) = delete;
    TPngReader& operator=(const TPngReader&) = delete;

    [[nodiscard]] int32_t Width() const override;
    [[nodiscard]] int32_t Height() const override;
    [[nodiscard]] const uint8_t* NextRow() override;
    [[nodiscard]] int64_t BufferBytes() const override;

private:
    struct Session;
    std::unique_ptr<Session> session_;
};
