#include "show/readers/Orientation.h"

#include <cstring>
#include <memory>

#include <libexif/exif-data.h>

namespace {

struct ExifDataReleaser {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Where the stored pixel at (x, y) goes in the upright picture of width w and height h (the
// stored picture being w x h, or h x w when the sides swap).
struct Placement {
    int32_t x;
    int32_t y;
};

Placement PlaceOf(TOrientation orientation, int32_t x, int32_t y, int32_t w, int32_t h)
{
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {w - 1 - y, x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {y, h - 1 - x};
    default: return {x, y};
    }
}

} // namespace

bool IsExifBlock(std::span<const uint8_t> app1)
{
    return app1.size() >= 6 && std::memcmp(app1.data(), "Exif\0\0", 6) == 0;
}

TOrientation OrientationFromExif(std::span<const uint8_t> app1)
{
    // A segment's payload is below 64 KB; anything longer did not come from one.
    if (!IsExifBlock(app1) || app1.size() > 0xFFFF)
        return kUpright;
    const std::unique_ptr<ExifData, ExifDataReleaser> exif(
        exif_data_new_from_data(app1.data(), static_cast<unsigned>(app1.size())));
    if (!exif)
        return kUpright;
    // The tag belongs to the main picture's directory; the thumbnail's may hold one of its own.
    const ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || entry->size < 2)
        return kUpright;
    const TOrientation value = exif_get_short(entry->data, exif_data_get_byte_order(exif.get()));
    return value >= 1 && value <= 8 ? value : kUpright;
}

bool SwapsSides(TOrientation orientation) { return orientation >= 5 && orientation <= 8; }

gfx::Bitmap Upright(gfx::Bitmap stored, TOrientation orientation)
{
    if (orientation < 2 || orientation > 8)
        return stored;
    const bool swap = SwapsSides(orientation);
    const int32_t width = swap ? stored.Height() : stored.Width();
    const int32_t height = swap ? stored.Width() : stored.Height();
    gfx::Bitmap upright(width, height);
    for (int32_t y = 0; y < stored.Height(); ++y) {
        const uint8_t* in = stored.Row(y);
        for (int32_t x = 0; x < stored.Width(); ++x, in += 3) {
            const Placement place = PlaceOf(orientation, x, y, width, height);
            std::memcpy(upright.Row(place.y) + static_cast<size_t>(place.x) * 3, in, 3);
        }
    }
    return upright;
}
