/*
 * Suspends the calling coroutine on a precise single-shot timer until the given duration has
 * passed.
 */
#include "capture/DeliberateWait.h"

#include <QTimer>

#include <qcorotimer.h>

namespace framelark {

QCoro::Task<> waitDeliberately(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace framelark
