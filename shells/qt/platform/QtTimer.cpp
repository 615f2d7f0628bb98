/*
 * Wraps a precise QTimer as a SystemTimer: each timeout calls Fire, and Apply starts or stops the
 * QTimer according to Counts and Interval.
 */
#include "shells/qt/platform/QtTimer.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

class QtTimer final : public SystemTimer {
public:
    QtTimer()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
        Apply();
    }

private:
    void Apply() override
    {
        // Interval is clamped to INT32_MAX because QTimer::start takes an int.
        if (Counts())
            timer_.start(static_cast<int>(std::min<uint32_t>(Interval(), INT32_MAX)));
        else
            timer_.stop();
    }

    QTimer timer_;
};

} // namespace

std::unique_ptr<Timer> QtTimerService::CreateTimer() { return std::make_unique<QtTimer>(); }

} // namespace platform
