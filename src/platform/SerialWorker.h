#pragma once

#include <QString>
#include <QThreadPool>

#include <future>
#include <type_traits>
#include <utility>

namespace framelark {

// Turns a pool into a named worker that runs its jobs one after another, on
// one thread made now and kept for the pool's life. A thread made only when a
// job comes may fail to be made (a process short of memory or address space,
// at the end of a tall scrolling capture), and a pool whose thread was not
// made never runs the job nor says so: the save waiting on it waits for ever.
inline void makeSerialWorker(QThreadPool &pool, const QString &name)
{
    pool.setMaxThreadCount(1);
    pool.setObjectName(name);
    pool.setExpiryTimeout(-1);
    pool.start([] {});
}

// Runs `job` on the worker, after the jobs before it, and waits for what it
// returns. For a job that must not run beside the worker's others (it reads
// state the worker's jobs own), QFuture::result() and waitForFinished() are
// no way to wait: while the worker is busy they take the job out of its queue
// and run it on the waiting thread, at the same time as the job the worker
// runs. Never call it on the worker's own thread.
template<typename Job> std::invoke_result_t<Job &> runOnWorker(QThreadPool &pool, Job job)
{
    std::packaged_task<std::invoke_result_t<Job &>()> task(std::move(job));
    auto result = task.get_future();
    pool.start([&task] { task(); });
    return result.get();
}

} // namespace framelark
