#include "app/RunningInstance.h"

#include "app/AppLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace framelark {

QString RunningInstance::defaultLockPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/Framelark.lock");
}

RunningInstance::RunningInstance(const QString &lockPath)
    : m_lock(lockPath)
{
    // Only a gone process makes a lock stale, never its age: the program
    // runs for days.
    m_lock.setStaleLockTime(0);
}

bool RunningInstance::claim()
{
    QDir().mkpath(QFileInfo(m_lock.fileName()).path());
    if (m_lock.tryLock(0))
        return true;
    if (m_lock.error() == QLockFile::LockFailedError)
        return false;
    qCWarning(lcApp, "Cannot tell whether Framelark is already running (%s); starting anyway",
        qUtf8Printable(m_lock.fileName()));
    return true;
}

} // namespace framelark
