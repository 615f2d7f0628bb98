#pragma once

#include "show/Picture.h"
#include "slideshow/PicturePreparation.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// The file reading the slideshow runner asks of its show component. In the program it is the
// component itself (ShowComponentFiles); tests put a double here to see which files the runner
// loads without decoding any.
class TPictureFiles {
public:
    virtual ~TPictureFiles() = default;

    // Loads and composes the picture that the next transition brings in. Never throws: false
    // when the file could not be read, which leaves the component's picture as it was.
    virtual bool LoadPicture(const std::string& file) = 0;
    // The same for a picture file's content held in `bytes`; the extension of `file` chooses the
    // reader.
    virtual bool LoadPictureFromMemory(const std::string& file, std::span<const uint8_t> bytes) = 0;
    // Reads any supported picture file into `holder`; failures are thrown.
    virtual void LoadImageFile(TPicture& holder, const std::string& file) = 0;

    // Whether Prepare reads pictures ahead of their tick. Without it, the runner picks and loads
    // each picture at its tick.
    [[nodiscard]] virtual bool PreparesAhead() const { return false; }
    // Starts reading and composing `file` on another thread, as LoadPicture (or, when
    // `encrypted`, LoadPictureFromMemory with the file's bytes complemented) would at the tick;
    // `ready` runs on the main thread when it is done.
    [[nodiscard]] virtual std::unique_ptr<TPicturePreparation> Prepare(const std::string& /*file*/, bool /*encrypted*/,
                                                                       std::function<void()> /*ready*/)
    {
        return nullptr;
    }
    // Starts reading the background image `file` on another thread, at the size the screen
    // shows of it; `ready` runs on the main thread when it is done. Null when pictures are read
    // at their tick, where LoadImageFile reads the background image.
    [[nodiscard]] virtual std::unique_ptr<TBackgroundPreparation> PrepareBackground(const std::string& /*file*/,
                                                                                    bool /*tiled*/,
                                                                                    std::function<void()> /*ready*/)
    {
        return nullptr;
    }
};
