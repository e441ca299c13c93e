/*
 * Backs CountdownTimer::create with a precise QTimer that calls whatever tick function the last
 * start stored.
 */
#include "thumbnail/CountdownTimer.h"

#include <QTimer>

namespace framelark {

namespace {

class QtCountdownTimer : public CountdownTimer
{
public:
    QtCountdownTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        // The function is read at each timeout, so a later start swaps it without reconnecting,
        // and an empty one makes the tick do nothing.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_tick)
                m_tick();
        });
    }
    void start(int intervalMs, std::function<void()> onTick) override
    {
        m_tick = std::move(onTick);
        m_timer.start(intervalMs);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_tick;
};

} // namespace

std::unique_ptr<CountdownTimer> CountdownTimer::create()
{
    return std::make_unique<QtCountdownTimer>();
}

} // namespace framelark
