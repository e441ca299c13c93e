#include "imaging/ParallelRows.h"

#include <QThreadPool>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace framelark {

namespace {

struct Shared {
    std::function<void(int, int)> job;
    int count = 0;
    int pieces = 0;
    std::atomic<int> next {0};
    std::mutex mutex;
    std::condition_variable allDone;
    int done = 0;

    // Takes pieces until none is left.
    void work()
    {
        for (int piece = next.fetch_add(1); piece < pieces; piece = next.fetch_add(1)) {
            const int begin = int(qint64(count) * piece / pieces);
            const int end = int(qint64(count) * (piece + 1) / pieces);
            job(begin, end);
            std::lock_guard lock(mutex);
            if (++done == pieces)
                allDone.notify_all();
        }
    }
};

} // namespace

int usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::max(CPU_COUNT(&cores), 1);
    return std::max(int(std::thread::hardware_concurrency()), 1);
}

void parallelRows(int count, int minimumPiece, const std::function<void(int begin, int end)> &job)
{
    if (count <= 0)
        return;
    QThreadPool *pool = QThreadPool::globalInstance();
    // A worker still drawing while the process ends finds the pool gone.
    if (!pool) {
        job(0, count);
        return;
    }
    const int threads = std::max(std::min(usableCores(), pool->maxThreadCount()), 1);
    const int pieces = std::clamp(count / std::max(minimumPiece, 1), 1, threads);
    if (pieces == 1) {
        job(0, count);
        return;
    }
    // The state outlives this call: a helper that starts after the caller
    // has finished every piece finds nothing to do and lets go of it.
    auto shared = std::make_shared<Shared>();
    shared->job = job;
    shared->count = count;
    shared->pieces = pieces;
    for (int helper = 1; helper < pieces; ++helper)
        pool->start([shared] { shared->work(); });
    shared->work();
    std::unique_lock lock(shared->mutex);
    shared->allDone.wait(lock, [&] { return shared->done == shared->pieces; });
}

} // namespace framelark
