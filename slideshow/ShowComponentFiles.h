/*
 * Adapts the show component to the TPictureFiles interface the runner uses. Each direct load
 * converts the settings path to the system's spelling, hands it to the component, and returns only
 * whether the picture was read. Pictures and backgrounds prepared ahead are given to
 * TPicturePreparation and TBackgroundPreparation objects, built on the same component and main
 * thread.
 */
#pragma once

#include "platform/FileSystem.h"
#include "platform/MainThread.h"
#include "show/Veskoscreen.h"
#include "slideshow/PictureFiles.h"

// The show component's own picture loading, for the runner in the program. Paths from the
// settings may separate folders with "\"; the component opens files by native paths, spelled as the
// system spells names.
class TShowComponentFiles final : public TPictureFiles {
public:
    TShowComponentFiles(TVeskoscreen& component, platform::MainThread& mainThread)
        : component_(component), mainThread_(mainThread)
    {
    }

    bool LoadPicture(const std::string& file) override
    {
        // Only the result's read flag goes back; the rest of what the component reports is dropped
        // here.
        return component_.LoadPicture(platform::ToFileSystemPath(platform::ToNativePath(file))).read;
    }
    bool LoadPictureFromMemory(const std::string& file, std::span<const uint8_t> bytes) override
    {
        return component_.LoadPictureFromMemory(platform::ToFileSystemPath(platform::ToNativePath(file)), bytes).read;
    }
    void LoadImageFile(TPicture& holder, const std::string& file) override
    {
        component_.LoadImageFile(holder, platform::ToFileSystemPath(platform::ToNativePath(file)));
    }
    // Answers true on every call, so this source always offers preparation ahead.
    bool PreparesAhead() const override { return true; }
    std::unique_ptr<TPicturePreparation> Prepare(const std::string& file, bool encrypted,
                                                 std::function<void()> ready) override
    {
        // The file goes on as given, without the path conversion of the loads above, and the ready
        // callback is moved into the preparation.
        return std::make_unique<TPicturePreparation>(component_, mainThread_, file, encrypted, std::move(ready));
    }
    std::unique_ptr<TBackgroundPreparation> PrepareBackground(const std::string& file, bool tiled,
                                                              std::function<void()> ready) override
    {
        return std::make_unique<TBackgroundPreparation>(component_, mainThread_, file, tiled, std::move(ready));
    }

private:
    TVeskoscreen& component_;
    platform::MainThread& mainThread_;
};
