#include "shells/qt/platform/QtTimer.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (OnTimer)
                OnTimer();
        });
        Apply();
    }

    void SetInterval(uint32_t milliseconds) override
    {
        interval_ = milliseconds;
        Apply();
    }
    [[nodiscard]] uint32_t Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override
    {
        if (enabled == enabled_)
            return;
        enabled_ = enabled;
        Apply();
    }
    [[nodiscard]] bool Enabled() const override { return enabled_; }

private:
    // A QTimer of interval 0 would fire at every pass of the event loop; ours never fires.
    void Apply()
    {
        if (enabled_ && interval_ > 0)
            timer_.start(static_cast<int>(std::min<uint32_t>(interval_, INT32_MAX)));
        else
            timer_.stop();
    }

    QTimer timer_;
    uint32_t interval_ = 1000;
    bool enabled_ = true;
};

} // namespace

std::unique_ptr<Timer> QtTimerService::CreateTimer() { return std::make_unique<QtTimer>(); }

} // namespace platform
