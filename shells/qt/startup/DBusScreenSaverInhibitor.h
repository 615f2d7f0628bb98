#pragma once

#include "platform/ScreenSaverInhibitor.h"

#include <cstdint>
#include <optional>

// Keeps the desktop's screensaver from starting through the org.freedesktop.ScreenSaver
// interface of the session bus. Without a bus, or without a desktop answering there, it does
// nothing: the saver runs the same, only unprotected from the desktop's own screensaver.
class DBusScreenSaverInhibitor final : public platform::ScreenSaverInhibitor {
public:
    DBusScreenSaverInhibitor() = default;
    DBusScreenSaverInhibitor(const DBusScreenSaverInhibitor&) = delete;
    DBusScreenSaverInhibitor& operator=(const DBusScreenSaverInhibitor&) = delete;
    // A process that ends also ends its inhibition on the desktop's side; releasing it here
    // only makes that immediate.
    ~DBusScreenSaverInhibitor() override;

    void SetSaverRunning(bool running) override;

private:
    void Inhibit();
    void Release();

    std::optional<uint32_t> cookie_;
};
