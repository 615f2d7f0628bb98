#include "shells/win32/platform/Win32Timer.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace platform {

class Win32TimerService::Win32Timer final : public SystemTimer {
public:
    explicit Win32Timer(Win32TimerService& service) : service_(service) { Apply(); }
    Win32Timer(const Win32Timer&) = delete;
    Win32Timer& operator=(const Win32Timer&) = delete;
    ~Win32Timer() override { service_.Stop(id_); }

    using SystemTimer::Fire;

private:
    void Apply() override
    {
        service_.Stop(std::exchange(id_, 0));
        if (Counts())
            id_ = service_.Start(*this, Interval());
    }

    Win32TimerService& service_;
    UINT_PTR id_ = 0;
};

Win32TimerService::Win32TimerService()
    : window_([this](UINT message, WPARAM wParam, LPARAM) { return message == WM_TIMER && Tick(wParam); })
{
}

std::unique_ptr<Timer> Win32TimerService::CreateTimer() { return std::make_unique<Win32Timer>(*this); }

UINT_PTR Win32TimerService::Start(Win32Timer& timer, uint32_t milliseconds)
{
    const UINT_PTR id = ++lastId_;
    // The system takes at most USER_TIMER_MAXIMUM (about 24 days) and raises anything shorter
    // than USER_TIMER_MINIMUM (10 ms) to it.
    if (::SetTimer(window_.Handle(), id, std::min<uint32_t>(milliseconds, USER_TIMER_MAXIMUM), nullptr) == 0)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot start a timer");
    running_.emplace(id, &timer);
    return id;
}

void Win32TimerService::Stop(UINT_PTR id)
{
    if (running_.erase(id) > 0)
        ::KillTimer(window_.Handle(), id);
}

bool Win32TimerService::Tick(UINT_PTR id)
{
    // The timer is looked up at every tick: its handler may change the timer's settings, which
    // ends this count.
    const auto timer = running_.find(id);
    if (timer != running_.end())
        timer->second->Fire();
    return true;
}

} // namespace platform
