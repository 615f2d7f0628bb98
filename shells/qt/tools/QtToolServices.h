#pragma once

#include "shells/qt/platform/QtCaptionRenderer.h"
#include "shells/qt/platform/QtPictureLoader.h"
#include "shells/qt/startup/DBusSessionLocker.h"
#include "tools/ToolServices.h"

#include <optional>

// The authors' tool's services on Qt. The caption renderer and the session locker start Qt's
// application object, without a window, the first time they are asked for.
class TQtToolServices final : public TToolServices {
public:
    [[nodiscard]] const platform::PictureLoader& Pictures() override { return pictures_; }
    [[nodiscard]] const platform::CaptionRenderer& Captions() override;
    [[nodiscard]] platform::SessionLocker& SessionLocker() override;
    [[nodiscard]] bool HoldsSound(const std::string& file) override;
    [[nodiscard]] std::optional<gfx::Bitmap> ReadPicture(const std::string& path) override;
    [[nodiscard]] bool WritePng(const std::string& path, const gfx::Bitmap& bitmap) override;

private:
    platform::QtPictureLoader pictures_;
    std::optional<platform::QtCaptionRenderer> captions_;
    std::optional<DBusSessionLocker> locker_;
};
