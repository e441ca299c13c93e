#pragma once

#include <QLockFile>
#include <QString>

namespace framelark {

// One running program per user: the first start holds a lock file in the
// user's runtime folder for as long as it runs, and a later start that finds
// it held leaves at once. A lock whose process is gone (a crash) is taken
// over.
class RunningInstance
{
public:
    // $XDG_RUNTIME_DIR/Framelark.lock
    static QString defaultLockPath();

    explicit RunningInstance(const QString &lockPath = defaultLockPath());

    // true: this process is the one that runs (also when no lock can be
    // made at all: better two programs than none). false: another runs.
    bool claim();

private:
    QLockFile m_lock;
};

} // namespace framelark
