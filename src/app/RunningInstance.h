#pragma once

#include "platform/InstanceLock.h"

#include <QString>

namespace framelark {

// One running program per user: the first start holds a lock in the user's
// runtime folder for as long as it runs, and a later start that finds it
// held hands its request over and leaves. A lock no live process holds (a
// crash; anything else in its place) is taken over.
class RunningInstance
{
public:
    // Framelark.lock in the runtime folder (see runtimeFolder()).
    static QString defaultLockPath();

    explicit RunningInstance(const QString &lockPath = defaultLockPath());

    // true: this process is the one that runs (also when no lock can be
    // had at all: better two programs than none). false: another runs.
    // Asked again, it looks again.
    bool claim();

private:
    InstanceLock m_lock;
    bool m_toldUnavailable = false;
};

} // namespace framelark
