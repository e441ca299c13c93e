#pragma once

#include <QString>

namespace framelark {

// A lock held for as long as the process runs: a lock on an open file,
// which the system lets go of however the process ends. Whatever else is
// at the file's path (an empty or damaged file, a link, a FIFO, an empty
// folder) stands for no live holder and is replaced.
class InstanceLock
{
public:
    enum class Outcome {
        // This process holds the lock.
        held,
        // A live process holds it.
        heldElsewhere,
        // Neither can be told; `error` says why.
        unavailable,
    };

    explicit InstanceLock(const QString &path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock when nobody holds it; held again when this one
    // already does.
    Outcome tryLock();
    bool isHeld() const { return m_fd >= 0; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
    QString m_error;
};

} // namespace framelark
