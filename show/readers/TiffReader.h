#pragma once

#include "platform/PictureLoader.h"
#include "platform/gfx/Color.h"
#include "show/readers/RowReader.h"

#include <memory>

// Reads the first picture of a TIFF file row by row, each row drawn onto `background` so that
// transparent parts show that colour. Whatever libtiff can turn into 8-bit colour comes out:
// every photometric interpretation, compression, bit depth and layout it knows. The rows come
// in the order the file stores them; an orientation tag is not applied.
//
// Opening reads and checks the header only. The file's pixels are stored in strips of rows or
// in tiles, and each strip (or row of tiles) is decoded when its first row is asked for, so the
// reader holds one of them at a time. A file stored as a single compressed strip is therefore
// held whole, within the limits' memory, which BufferBytes counts.
//
// Every failure (unreadable, corrupt, truncated, too large for the limits' size or memory)
// throws platform::TPictureError with libtiff's own explanation; libtiff prints nothing. Bytes in
// memory must stay alive until the reader is gone.
class TTiffReader final : public TRowReader {
public:
    TTiffReader(const platform::PictureSource& source, gfx::ColorRef background,
                const platform::PictureLimits& limits = {});
    ~TTiffReader() override;

    TTiffReader(const TTiffReader&) = delete;
    TTiffReader& operator=(const TTiffReader&) = delete;

    [[nodiscard]] int32_t Width() const override;
    [[nodiscard]] int32_t Height() const override;
    [[nodiscard]] const uint8_t* NextRow() override;
    [[nodiscard]] int64_t BufferBytes() const override;

private:
    struct Session;
    std::unique_ptr<Session> session_;
};
