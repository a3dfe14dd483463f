#include "screen_timer.h"

#include <QObject>
#include <QTimer>

namespace {

class WallClockTimer final : public ScreenTimer
{
public:
    WallClockTimer()
    {
        // A coarse timer may be off by 5 %, that is 45 s over a quarter of an hour.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_action)
                m_action();
        });
    }

    void start(std::chrono::milliseconds interval, bool repeating,
               std::function<void()> action) override
    {
        m_action = std::move(action);
        m_timer.setSingleShot(!repeating);
        m_timer.start(interval);
    }

    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace

std::unique_ptr<ScreenTimer> makeWallClockTimer()
{
    return std::make_unique<WallClockTimer>();
}
