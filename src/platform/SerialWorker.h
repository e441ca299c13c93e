#pragma once

#include <QString>
#include <QThreadPool>

namespace framelark {

// Turns a pool into a named worker that runs its jobs one after another.
inline void makeSerialWorker(QThreadPool &pool, const QString &name)
{
    pool.setMaxThreadCount(1);
    pool.setObjectName(name);
}

} // namespace framelark
