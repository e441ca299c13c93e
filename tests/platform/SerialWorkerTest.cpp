#include "platform/SerialWorker.h"

#include "support/AddressSpaceCap.h"
#include "support/TestSupport.h"

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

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

// A job whose result is waited for runs on the worker after the job running
// there, never beside it on the waiting thread: such jobs read state that only
// the worker's jobs may touch (a grab's memory half handed over, say). Waited
// for through its QFuture, it was taken out of the queue and run at once on
// the thread that waited.
TEST(SerialWorker, AJobWaitedForRunsOnTheWorkerAfterTheOneRunningThere)
{
    QThreadPool worker;
    makeSerialWorker(worker, QStringLiteral("Test"));
    std::mutex mutex;
    std::condition_variable changed;
    bool firstRunning = false;
    bool firstDone = false;
    bool waitedForStarted = false;
    QThread *firstThread = nullptr;
    worker.start([&] {
        std::unique_lock lock(mutex);
        firstThread = QThread::currentThread();
        firstRunning = true;
        changed.notify_all();
        // The job waited for starts at once only when it is run elsewhere;
        // a second is time enough to see it.
        changed.wait_for(lock, std::chrono::seconds(1), [&] { return waitedForStarted; });
        firstDone = true;
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return firstRunning; });
    }

    struct Seen {
        QThread *thread = nullptr;
        bool afterTheFirst = false;
    };
    const Seen seen = runOnWorker(worker, [&] {
        std::lock_guard lock(mutex);
        waitedForStarted = true;
        changed.notify_all();
        return Seen {QThread::currentThread(), firstDone};
    });
    EXPECT_NE(seen.thread, QThread::currentThread()) << "the job ran on the thread that waited for it";
    EXPECT_EQ(seen.thread, firstThread);
    EXPECT_TRUE(seen.afterTheFirst) << "the job ran beside the one running on the worker";

    // What a job throws comes to the one that waits.
    EXPECT_THROW(runOnWorker(worker, []() -> int { throw std::runtime_error("no"); }), std::runtime_error);
}
