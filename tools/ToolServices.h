#pragma once

#include "platform/CaptionRenderer.h"
#include "platform/PictureLoader.h"
#include "platform/SessionLocker.h"
#include "platform/gfx/Bitmap.h"

#include <optional>
#include <string>

// What the authors' tool asks of the system. The shell that builds the tool gives them, each made
// ready the first time it is asked, so that a command that needs no display opens none.
class TToolServices {
public:
    virtual ~TToolServices() = default;

    // The show components' generic loader, for the picture formats the saver's readers leave.
    [[nodiscard]] virtual const platform::PictureLoader& Pictures() = 0;
    [[nodiscard]] virtual const platform::CaptionRenderer& Captions() = 0;
    [[nodiscard]] virtual platform::SessionLocker& SessionLocker() = 0;

    // Whether the system's file-type database takes the content of the regular file `file` for
    // sound, as the saver's media player decides what it plays: the name plays no part.
    [[nodiscard]] virtual bool HoldsSound(const std::string& file) = 0;

    // The picture in the regular file `path` (BMP and PNG at least), or nothing when the system
    // cannot read one there.
    [[nodiscard]] virtual std::optional<gfx::Bitmap> ReadPicture(const std::string& path) = 0;
    // Writes `bitmap` to `path` as a PNG file; false when it cannot be written.
    [[nodiscard]] virtual bool WritePng(const std::string& path, const gfx::Bitmap& bitmap) = 0;
};
