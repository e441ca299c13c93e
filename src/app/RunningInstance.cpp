/*
 * Decides whether this process is the program's single running copy by trying an InstanceLock at a
 * path in the runtime folder.
 */
#include "app/RunningInstance.h"

#include "app/AppLogging.h"
#include "platform/RuntimeFolder.h"

#include <utility>

namespace framelark {

QString RunningInstance::defaultLockPath()
{
    const QString folder = runtimeFolder();
    // Empty when there is no runtime folder.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Framelark.lock");
}

RunningInstance::RunningInstance(const QString &lockPath)
    : m_lock(lockPath)
{ }

bool RunningInstance::claim()
{
    switch (m_lock.tryLock()) {
    case InstanceLock::Outcome::held:
        return true;
    case InstanceLock::Outcome::heldElsewhere:
        return false;
    case InstanceLock::Outcome::unavailable:
        break;
    }
    // std::exchange returns the old value, so the warning is logged only the first time the lock
    // is unavailable, while every such call still returns true.
    if (!std::exchange(m_toldUnavailable, true))
        qCWarning(lcApp, "Cannot tell whether Framelark is already running (%s: %s); starting anyway",
            qUtf8Printable(m_lock.path()), qUtf8Printable(m_lock.error()));
    return true;
}

} // namespace framelark
