#include "thumbnail/CountdownTimer.h"

#include <QTimer>

namespace framelark {

namespace {

class QtCountdownTimer : public CountdownTimer
{
public:
    QtCountdownTimer()
    {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (tick)
                tick();
        });
    }
    void start(int intervalMs, std::function<void()> onTick) override
    {
        tick = std::move(onTick);
        timer.start(intervalMs);
    }
    void stop() override { timer.stop(); }
    bool isActive() const override { return timer.isActive(); }

private:
    QTimer timer;
    std::function<void()> tick;
};

} // namespace

std::unique_ptr<CountdownTimer> CountdownTimer::create()
{
    return std::make_unique<QtCountdownTimer>();
}

} // namespace framelark
