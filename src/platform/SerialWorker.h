#pragma once

#include <QString>
#include <QThreadPool>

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

} // namespace framelark
