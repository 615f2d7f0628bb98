#pragma once

#include "platform/MainThread.h"
#include "show/PictureComposer.h"
#include "show/Veskoscreen.h"
#include "slideshow/PictureWorker.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// Reads and composes the picture for the next tick on a thread of its own, while the show
// component goes on showing the previous one: decoding a photo of many megapixels takes longer
// than a transition step or an answer to input may wait. Composition works on a copy of the
// component's settings taken at the start; the random placement, the one draw composition
// makes, is still drawn on the main thread from the process-wide generator.
class TPicturePreparation {
public:
    // What Take made of the prepared picture.
    enum class TTaken {
        taken,      // it is in the component now
        unreadable, // it could not be read, or its reading was given up
        stale,      // it was composed for settings that have changed since (a caption, the screen)
    };

    // Main thread: copies the component's composition settings and starts reading `file` (its
    // bytes stored complemented when `encrypted`). `ready` runs on the main thread once the
    // worker has finished, whether it succeeded or not, unless the preparation was cancelled or
    // given up for its budget. Throws std::system_error when no thread can be made.
    TPicturePreparation(TVeskoscreen& component, platform::MainThread& mainThread, const std::string& file,
                        bool encrypted, std::function<void()> ready);
    // Cancels without waiting: a reading that cannot be interrupted goes on by itself.
    ~TPicturePreparation() = default;

    TPicturePreparation(const TPicturePreparation&) = delete;
    TPicturePreparation& operator=(const TPicturePreparation&) = delete;

    // Main thread: the reading has ended, or was cancelled or given up.
    [[nodiscard]] bool Ready() const { return worker_.Finished(); }
    // Main thread: `ready` will not run, a placement draw not yet made is not made, and a reader
    // that can stop part-way stops.
    void Cancel() { worker_.GiveUp(); }
    // Main thread: gives the reading up like a picture that cannot be read once its thread has
    // used more than `budget` of processor time, so that a file made to keep a decoder busy
    // neither holds up the show nor keeps a processor for itself. True when it was given up now;
    // `ready` does not run then.
    [[nodiscard]] bool GiveUpOverBudget(std::chrono::nanoseconds budget);
    // Main thread, once Ready: puts the prepared picture into the component as LoadPicture would
    // have, when it was read and still fits the component's settings.
    [[nodiscard]] TTaken Take();

private:
    TVeskoscreen& component_;
    TCompositionSettings settings_;
    // Written by the worker before it ends, read only once it has ended without being given up.
    std::shared_ptr<std::optional<TComposedPicture>> result_;
    bool read_ = false;
    TPictureWorker worker_;
};

// Reads the background image on a thread of its own, at the size the screen shows of it
// (ReadBackgroundFile): a photo of many megapixels would otherwise hold up the window's opening
// and cost every composition its full size.
class TBackgroundPreparation {
public:
    // Main thread: starts reading `file` for the component's screen, tiled from its top-left
    // corner or stretched over it. `ready` runs on the main thread once the reading has ended,
    // unless it was given up. Throws std::system_error when no thread can be made.
    TBackgroundPreparation(const TVeskoscreen& component, platform::MainThread& mainThread, const std::string& file,
                           bool tiled, std::function<void()> ready);

    TBackgroundPreparation(const TBackgroundPreparation&) = delete;
    TBackgroundPreparation& operator=(const TBackgroundPreparation&) = delete;

    // As TPicturePreparation's.
    void Cancel() { worker_.GiveUp(); }
    [[nodiscard]] bool GiveUpOverBudget(std::chrono::nanoseconds budget);
    // Main thread, once `ready` has run: the background image, or none when it could not be read.
    [[nodiscard]] std::optional<gfx::Bitmap> Take();

private:
    std::shared_ptr<std::optional<gfx::Bitmap>> result_;
    bool read_ = false;
    TPictureWorker worker_;
};

// Gives `worker` up once it has used more than `budget` of processor time; true when it did now.
[[nodiscard]] bool GiveUpOverBudget(TPictureWorker& worker, std::chrono::nanoseconds budget);
