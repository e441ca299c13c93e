#include "platform/InstanceLock.h"

#include "platform/PlatformLogging.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framelark {

namespace {

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What a lock file of Qt's holds (the process, its program, the machine):
// an earlier version of the program, which reads it, then sees a live
// holder.
QByteArray holderLines()
{
    const QString program = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    return QByteArray::number(qint64(::getpid())) + '\n' + QFile::encodeName(program) + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n';
}

} // namespace

InstanceLock::InstanceLock(const QString &path)
    : m_path(path)
{ }

InstanceLock::~InstanceLock()
{
    if (m_fd < 0)
        return;
    // Removed while still held: a start that opened it meanwhile finds the
    // file it locks gone from the path and opens the path again.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

InstanceLock::Outcome InstanceLock::tryLock()
{
    if (m_fd >= 0)
        return Outcome::held;
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("no folder for it");
        return Outcome::unavailable;
    }
    const QByteArray name = QFile::encodeName(m_path);
    // A few rounds: another start may replace the file between the steps.
    for (int round = 0; round < 8; ++round) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            const int error = errno;
            // A link, a socket, a file closed to writing, a folder: no lock
            // of anybody's, in a folder that is the user's own.
            if ((error == ELOOP || error == ENXIO || error == EOPNOTSUPP || error == EACCES)
                && ::unlink(name.constData()) == 0)
                continue;
            if (error == EISDIR && ::rmdir(name.constData()) == 0)
                continue;
            m_error = qt_error_string(error);
            return Outcome::unavailable;
        }
        struct stat opened {
        };
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            // A FIFO or a device: never locked by anybody.
            ::close(fd);
            if (::unlink(name.constData()) == 0)
                continue;
            m_error = QStringLiteral("something other than a file is in its place");
            return Outcome::unavailable;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Outcome::heldElsewhere;
            m_error = qt_error_string(error);
            return Outcome::unavailable;
        }
        // The holder that ended removed the file before letting it go: the
        // lock counts only on the file that is at the path now.
        struct stat atPath {
        };
        if (::lstat(name.constData(), &atPath) != 0 || !sameFile(opened, atPath)) {
            ::close(fd);
            continue;
        }
        // Whatever was in it (nothing, after a crash of the machine; junk)
        // is replaced.
        const QByteArray lines = holderLines();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, lines.constData(), size_t(lines.size()), 0) != lines.size())
            qCDebug(lcPlatform, "Cannot write who holds %s", name.constData());
        m_fd = fd;
        m_error.clear();
        return Outcome::held;
    }
    m_error = QStringLiteral("it kept being replaced");
    return Outcome::unavailable;
}

} // namespace framelark
