/*
 * Reads a show picture or a background image on a TPictureWorker thread and hands the result back
 * on the main thread. Each preparation's result lives in a shared_ptr that the worker's lambda
 * also owns, so the worker can still write it after the preparation is gone. The done callback
 * records success in read_ and then runs `ready`. Take reads the result only after that.
 */
#include "slideshow/PicturePreparation.h"

#include "platform/FileSystem.h"
#include "platform/gfx/Random.h"
#include "slideshow/RunVeskoscreen.h"

#include <filesystem>
#include <span>
#include <utility>
#include <vector>

TPicturePreparation::TPicturePreparation(TVeskoscreen& component, platform::MainThread& mainThread,
                                         const std::string& file, bool encrypted, std::function<void()> ready)
    : component_(component), result_(std::make_shared<std::optional<TComposedPicture>>()), worker_(mainThread)
{
    const TPictureWorker::TContext context = worker_.Context();
    // The placement is drawn where every other draw is, so that a seeded show places its
    // pictures as it would if they were composed at the tick.
    TPictureComposer composer = component.Composer([context](int32_t n) {
        int32_t value = 0;
        // The worker waits until the main thread has drawn, so `value` is set before it is
        // returned; once given up, RunOnMainThread throws instead and composition stops.
        context.RunOnMainThread([&value, n] { value = gfx::Random(n); });
        return value;
    });
    // Take compares this copy with the component's settings at that time to tell a stale
    // composition.
    settings_ = composer.Settings();
    // The work owns all it reads with: the preparation may be gone long before a slow decoder ends.
    worker_.Start(
        [composer = std::move(composer), file, encrypted, result = result_](
            const TPictureWorker::TContext& context) mutable {
            const std::filesystem::path path = platform::ToFileSystemPath(platform::ToNativePath(file));
            const auto keepReading = [context] { return context.KeepReading(); };
            if (encrypted) {
                // The file's bytes are complemented into memory, and the picture is composed from
                // them while `path` still names the file for the reader.
                const std::vector<uint8_t> bytes = TRunVeskoscreen::InvertFileBytes(file);
                *result = composer.ReadAndCompose(std::span<const uint8_t>(bytes), path, keepReading);
            } else {
                *result = composer.ReadAndCompose(path, path, keepReading);
            }
        },
        [this, ready = std::move(ready)](bool succeeded) {
            // This runs only through done, which is dropped once the worker is given up, so a
            // given-up reading leaves read_ false.
            read_ = succeeded;
            if (ready)
                ready();
        });
}

bool GiveUpOverBudget(TPictureWorker& worker, std::chrono::nanoseconds budget)
{
    // A worker exactly at its budget keeps going: with a 2 s budget, 2 s of processor time is not
    // over it.
    if (worker.Finished() || worker.CpuTime() <= budget)
        return false;
    worker.GiveUp();
    return true;
}

bool TPicturePreparation::GiveUpOverBudget(std::chrono::nanoseconds budget)
{
    return ::GiveUpOverBudget(worker_, budget);
}

TPicturePreparation::TTaken TPicturePreparation::Take()
{
    // An empty result also means an earlier Take already moved it out.
    if (!read_ || !*result_)
        return TTaken::unreadable;
    // A stale result stays in result_ and is not given to the component.
    if (component_.CompositionSettings() != settings_)
        return TTaken::stale;
    component_.TakeComposedPicture(std::move(**result_));
    // Emptying the optional makes a second Take report unreadable instead of moving the picture
    // twice.
    result_->reset();
    return TTaken::taken;
}

TBackgroundPreparation::TBackgroundPreparation(const TVeskoscreen& component, platform::MainThread& mainThread,
                                               const std::string& file, bool tiled, std::function<void()> ready)
    : result_(std::make_shared<std::optional<gfx::Bitmap>>()), worker_(mainThread)
{
    // Everything read from the component is copied into the lambda, since the worker keeps no
    // reference to it.
    worker_.Start(
        [services = component.Services(), color = component.Color(),
         screen = TPictureSize{component.Width(), component.Height()}, rotation = ExifRotation(component.AutoRotate),
         path = platform::ToFileSystemPath(platform::ToNativePath(file)), tiled, result = result_](const TPictureWorker::TContext& context) {
            *result = ReadBackgroundFile(services, path, color, screen, tiled, rotation,
                                         [context] { return context.KeepReading(); });
        },
        [this, ready = std::move(ready)](bool succeeded) {
            read_ = succeeded;
            if (ready)
                ready();
        });
}

bool TBackgroundPreparation::GiveUpOverBudget(std::chrono::nanoseconds budget)
{
    return ::GiveUpOverBudget(worker_, budget);
}

std::optional<gfx::Bitmap> TBackgroundPreparation::Take()
{
    // read_ is false both for a failed reading and for one whose done has not run yet.
    if (!read_)
        return std::nullopt;
    return std::move(*result_);
}
