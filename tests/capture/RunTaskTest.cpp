#include "capture/CaptureError.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <qcorotimer.h>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

QCoro::Task<int> failLater()
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    throw CaptureError::displayNotFound();
}

} // namespace

// The test helper must hand a coroutine's failure back instead of waiting
// forever for a result that never comes.
TEST(RunTaskTest, RethrowsWhatTheTaskThrows)
{
    EXPECT_THROW(test::runTask(failLater()), CaptureError);
}
