#include "slideshow/PicturePreparation.h"

#include "platform/FileSystem.h"
#include "platform/gfx/Random.h"
#include "slideshow/RunVeskoscreen.h"

#include <exception>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

TPicturePreparation::TPicturePreparation(TVeskoscreen& component, platform::MainThread& mainThread,
                                         const std::string& file, bool encrypted, std::function<void()> ready)
    : component_(component), mainThread_(mainThread), shared_(std::make_shared<Shared>())
{
    shared_->ready = std::move(ready);
    // The placement is drawn where every other draw is, so that a seeded show places its
    // pictures as it would if they were composed at the tick.
    TPictureComposer composer = component.Composer([shared = shared_, &mainThread](int32_t n) {
        if (shared->cancelled)
            throw std::runtime_error("the preparation was cancelled");
        int32_t value = 0;
        mainThread.RunOnMainThread([&value, n] { value = gfx::Random(n); });
        return value;
    });
    settings_ = composer.Settings();
    worker_ = std::jthread([this, composer = std::move(composer), file, encrypted]() mutable {
        Prepare(std::move(composer), file, encrypted);
    });
}

TPicturePreparation::~TPicturePreparation()
{
    Cancel();
    // The worker may be waiting for a placement draw; serving calls lets it finish.
    mainThread_.WaitServing([this] { return shared_->finished; });
}

void TPicturePreparation::Prepare(TPictureComposer composer, const std::string& file, bool encrypted)
{
    const std::filesystem::path path = platform::ToNativePath(file);
    try {
        if (encrypted) {
            const std::vector<uint8_t> bytes = TRunVeskoscreen::InvertFileBytes(file);
            shared_->result = composer.ReadAndCompose(std::span<const uint8_t>(bytes), path);
        } else {
            shared_->result = composer.ReadAndCompose(path, path);
        }
    } catch (const std::exception&) {
        // No result: the tick loads the picture the usual way, which fails there as it should.
    }
    // The last use of this object on the worker: the destructor waits for this call.
    mainThread_.PostToMainThread([shared = shared_] {
        shared->finished = true;
        if (!shared->cancelled && shared->ready)
            shared->ready();
    });
}

bool TPicturePreparation::Take()
{
    if (!shared_->result || component_.CompositionSettings() != settings_)
        return false;
    component_.TakeComposedPicture(std::move(*shared_->result));
    shared_->result.reset();
    return true;
}
