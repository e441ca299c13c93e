#include "platform/SerialWorker.h"

#include "support/AddressSpaceCap.h"
#include "support/TestSupport.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

using namespace framelark;

// A worker made while memory was plenty runs its jobs, and its callers learn
// the outcome, also once the process cannot make a thread any more (its
// address space nearly used up, as at the end of a tall scrolling capture).
// A pool left to make its thread when the job came never ran the job and
// never said so.
TEST(SerialWorker, RunsItsJobsWhenNoThreadCanBeMadeAnyMore)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps the address space the cap counts";
#endif
    // Never destroyed: a pool whose thread was never made would wait for
    // its job for ever.
    auto *worker = new QThreadPool;
    makeSerialWorker(*worker, QStringLiteral("Test"));
    ASSERT_TRUE(test::waitUntil([&] { return worker->activeThreadCount() == 0; }));

    QFuture<int> job;
    bool answered = false;
    {
        // Less than a thread's stack.
        const AddressSpaceCap cap(4 << 20);
        job = QtConcurrent::run(worker, [] { return 42; });
        answered = test::waitUntil([&] { return job.isFinished(); }, 5000);
    }
    ASSERT_TRUE(answered);
    EXPECT_EQ(job.result(), 42);
}
