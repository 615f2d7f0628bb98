#pragma once

#include "platform/SessionLocker.h"

// Locks the session through the lockers of a Linux desktop: logind's session object on the
// system bus first, which every locker of a logind session listens to, then the
// org.freedesktop.ScreenSaver interface of the session bus, which desktops without logind offer.
// Each call waits at most a couple of seconds, so a hung locker cannot hang the saver.
class DBusSessionLocker final : public platform::SessionLocker {
public:
    [[nodiscard]] Result Lock(std::intptr_t ownerWindow) override;
    [[nodiscard]] bool Answers() override;
};
