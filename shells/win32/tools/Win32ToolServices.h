#pragma once

#include "shells/win32/platform/Win32CaptionRenderer.h"
#include "shells/win32/platform/Win32PasswordCheck.h"
#include "shells/win32/platform/Win32PictureLoader.h"
#include "tools/ToolServices.h"

#include <optional>

// The authors' tool's services on Windows: pictures through the system's imaging components,
// captions through GDI, the system's screensaver password as the session locker.
class TWin32ToolServices final : public TToolServices {
public:
    [[nodiscard]] const platform::PictureLoader& Pictures() override { return pictures_; }
    [[nodiscard]] const platform::CaptionRenderer& Captions() override;
    [[nodiscard]] platform::SessionLocker& SessionLocker() override { return locker_; }
    // The system's content sniffing knows wave files but no compressed sound, so MPEG audio and
    // Ogg files, which the saver's players take, are told by their own signatures.
    [[nodiscard]] bool HoldsSound(const std::string& file) override;
    [[nodiscard]] std::optional<gfx::Bitmap> ReadPicture(const std::string& path) override;
    [[nodiscard]] bool WritePng(const std::string& path, const gfx::Bitmap& bitmap) override;

private:
    platform::Win32PictureLoader pictures_;
    std::optional<platform::Win32CaptionRenderer> captions_;
    platform::Win32PasswordCheck locker_;
};
