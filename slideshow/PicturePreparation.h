#pragma once

#include "platform/MainThread.h"
#include "show/PictureComposer.h"
#include "show/Veskoscreen.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// Reads and composes the picture for the next tick on a thread of its own, while the show
// component goes on showing the previous one: decoding a photo of many megapixels takes longer
// than a transition step or an answer to input may wait. Composition works on a copy of the
// component's settings taken at the start; the random placement, the one draw composition
// makes, is still drawn on the main thread from the process-wide generator.
class TPicturePreparation {
public:
    // Main thread: copies the component's composition settings and starts reading `file` (its
    // bytes stored complemented when `encrypted`). `ready` runs on the main thread once the
    // worker has finished, whether it succeeded or not, unless the preparation was cancelled.
    TPicturePreparation(TVeskoscreen& component, platform::MainThread& mainThread, const std::string& file,
                        bool encrypted, std::function<void()> ready);
    // Cancels, then waits for the worker to finish, serving main-thread calls meanwhile. The
    // saver destroys its runner, and with it this, only after its window has closed.
    ~TPicturePreparation();

    TPicturePreparation(const TPicturePreparation&) = delete;
    TPicturePreparation& operator=(const TPicturePreparation&) = delete;

    // Main thread: the worker has finished.
    [[nodiscard]] bool Ready() const { return shared_->finished; }
    // Main thread: `ready` will not run, and a placement draw not yet asked for is not made. The
    // worker finishes its read in its own time, without waking anyone.
    void Cancel() { shared_->cancelled = true; }
    // Main thread, once Ready: puts the prepared picture into the component as LoadPicture would
    // have. False, with the component untouched, when the picture could not be read or the
    // component's composition settings (a caption, the screen size, ...) changed since the start.
    [[nodiscard]] bool Take();

private:
    // What the worker and the main thread share. `result` is written by the worker before it
    // posts its end, and read on the main thread only after that post has run.
    struct Shared {
        std::atomic<bool> cancelled = false;
        bool finished = false; // main thread only
        std::function<void()> ready;
        std::optional<TComposedPicture> result;
    };

    void Prepare(TPictureComposer composer, const std::string& file, bool encrypted);

    TVeskoscreen& component_;
    platform::MainThread& mainThread_;
    TCompositionSettings settings_;
    std::shared_ptr<Shared> shared_;
    std::jthread worker_; // last, so it starts on a fully built object
};
