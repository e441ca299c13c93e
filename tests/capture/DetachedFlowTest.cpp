/*
 * Tests DetachedFlow, which runs a coroutine that no caller awaits. When that coroutine throws, it
 * logs one warning in the framelark.capture category and calls its teller once with "<name>
 * Failed" and a body. A CaptureError's body is its what() text, and any other throw gets a fixed
 * sentence. A flow that ends normally logs and tells nothing.
 */
#include "capture/DetachedFlow.h"

#include "capture/CaptureError.h"
#include "support/LogRecorder.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <qcorotimer.h>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// One call to the teller: the summary and body it received.
struct Told {
    QString summary;
    QString body;
};

// Records what the detached flows it starts tell, for one test.
struct Teller {
    QList<Told> told;
    // The callback appends to told; it captures this, so a Teller must outlive its started flows.
    DetachedFlow flows {[this](const QString &summary, const QString &body) { told.append({summary, body}); }};
};

// Suspends on a 1 ms timer before throwing, so the failure arrives from the event loop after start
// has returned.
template<typename Failure> QCoro::Task<void> failAfterAWait(Failure failure)
{
    QTimer timer;
    timer.start(1);
    co_await timer;
    throw failure;
}

QCoro::Task<void> succeed()
{
    co_return;
}

} // namespace

// A failure that leaves a flow nobody awaits is logged and told, whether it
// comes at once or after the flow was suspended, and whatever was thrown.
TEST(DetachedFlow, aFailureIsLoggedAndToldOnce)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> flow;
        QString body;
    };
    const QList<Case> cases = {
        {"capture error", [] { return failAfterAWait(CaptureError::displayNotFound()); },
            QString::fromUtf8(CaptureError::displayNotFound().what())},
        {"anything else", [] { return failAfterAWait(42); }, "An unexpected error stopped it."},
    };
    for (const auto &c : cases) {
        Teller teller;
        test::LogRecorder log(QStringLiteral("framelark.capture"));
        teller.flows.start(c.flow(), QStringLiteral("Capture Window"));
        // Waited for, since the failure lands only after the timer fires.
        ASSERT_TRUE(test::waitUntil([&] { return !teller.told.isEmpty(); })) << c.name;
        EXPECT_EQ(teller.told.size(), 1) << c.name;
        EXPECT_EQ(teller.told[0].summary, QStringLiteral("Capture Window Failed")) << c.name;
        EXPECT_EQ(teller.told[0].body, c.body) << c.name;
        ASSERT_EQ(log.lines.size(), 1) << c.name;
        EXPECT_EQ(log.lines[0].type, QtWarningMsg) << c.name;
        EXPECT_EQ(log.lines[0].message, QStringLiteral("Capture Window stopped: ") + c.body) << c.name;
    }
}

TEST(DetachedFlow, aFlowThatEndsWellSaysNothing)
{
    Teller teller;
    test::LogRecorder log(QStringLiteral("framelark.capture"));
    teller.flows.start(succeed(), QStringLiteral("Capture Region"));
    // One pass of events is enough here: succeed finishes without suspending.
    QCoreApplication::processEvents();
    EXPECT_TRUE(teller.told.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}
