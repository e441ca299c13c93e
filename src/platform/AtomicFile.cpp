#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framelark {

namespace {

constexpr QLatin1StringView temporaryPrefix(".framelark-");
constexpr QLatin1StringView temporarySuffix(".tmp");
constexpr qsizetype temporaryDigits = 16;

QString systemError(int code = errno)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool writeAll(int fd, QByteArrayView data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// Makes a finished rename survive a power loss.
void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary files being written, by every thread. A process that ends
// while one is written (its thread never waited for, or the quit's wait for
// the running saves ran out) would leave it half-written in the user's
// folder: the exit removes them, and makes no new one.
struct Writing {
    // Held while a temporary file is made, so that the exit sees every one.
    std::timed_mutex mutex;
    QSet<QByteArray> temporaries;
    bool ending = false;
};

// Never destroyed: threads may still write while the process ends.
Writing &writing()
{
    static Writing *const all = new Writing;
    return *all;
}

void forget(const QByteArray &temporary)
{
    Writing &all = writing();
    const std::lock_guard lock(all.mutex);
    all.temporaries.remove(temporary);
}

// Registered before main(), so that it runs after the rest of the exit
// (the objects destroyed there wait for their own writes), last.
const bool abandonedAtExit = [] {
    writing();
    std::atexit(&AtomicFile::abandonWrites);
    return true;
}();

} // namespace

void AtomicFile::abandonWrites()
{
    Writing &all = writing();
    // A thread stuck making its file (a folder on a server that went away)
    // does not hold the end up.
    if (!all.mutex.try_lock_for(std::chrono::seconds(1)))
        return;
    all.ending = true;
    for (const QByteArray &temporary : std::as_const(all.temporaries))
        ::unlink(temporary.constData());
    all.temporaries.clear();
    all.mutex.unlock();
}

bool AtomicFile::isTemporaryName(const QString &fileName)
{
    if (fileName.size() != temporaryPrefix.size() + temporaryDigits + temporarySuffix.size()
        || !fileName.startsWith(temporaryPrefix) || !fileName.endsWith(temporarySuffix))
        return false;
    for (QChar c : QStringView(fileName).mid(temporaryPrefix.size(), temporaryDigits)) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

std::optional<QString> AtomicFile::writeTemporary(
    const QString &folder, QByteArrayView data, Access access, QString *error)
{
    const mode_t mode = access == Access::document ? 0666 : 0600;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temporary = folder + u'/' + temporaryPrefix
            + QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), int(temporaryDigits), 16, QChar(u'0'))
            + temporarySuffix;
        const QByteArray name = QFile::encodeName(temporary);
        Writing &all = writing();
        std::unique_lock lock(all.mutex);
        if (all.ending) {
            *error = QStringLiteral("The program is ending");
            return std::nullopt;
        }
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            *error = systemError();
            return std::nullopt;
        }
        all.temporaries.insert(name);
        lock.unlock();
        bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
        if (!ok)
            *error = systemError();
        if (::close(fd) != 0 && ok) {
            *error = systemError();
            ok = false;
        }
        if (!ok) {
            discard(temporary);
            return std::nullopt;
        }
        return temporary;
    }
    *error = QStringLiteral("No free temporary file name");
    return std::nullopt;
}

bool AtomicFile::replace(const QString &temporary, const QString &path, QString *error, Durability durability)
{
    const QByteArray from = QFile::encodeName(temporary);
    if (::rename(from.constData(), QFile::encodeName(path).constData()) != 0) {
        *error = systemError();
        discard(temporary);
        return false;
    }
    forget(from);
    if (durability == Durability::durable)
        syncFolderOf(path);
    return true;
}

AtomicFile::Claim AtomicFile::claim(const QString &temporary, const QString &path, QString *error)
{
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
    const auto claimed = [&] {
        forget(from);
        syncFolderOf(path);
        return Claim::claimed;
    };
    const auto failed = [&](int code) {
        *error = systemError(code);
        discard(temporary);
        return Claim::failed;
    };
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return claimed();
    if (errno == EEXIST)
        return Claim::taken;
    if (errno != EINVAL && errno != ENOSYS)
        return failed(errno);
    // A file system without an exclusive rename: a hard link fails as well
    // when the name exists.
    if (::link(from.constData(), to.constData()) == 0) {
        discard(temporary);
        return claimed();
    }
    if (errno == EEXIST)
        return Claim::taken;
    // Neither is possible here: a check and a plain rename is the best left.
    struct stat existing;
    if (::lstat(to.constData(), &existing) == 0)
        return Claim::taken;
    if (::rename(from.constData(), to.constData()) == 0)
        return claimed();
    return failed(errno);
}

void AtomicFile::discard(const QString &temporary)
{
    const QByteArray name = QFile::encodeName(temporary);
    ::unlink(name.constData());
    forget(name);
}

bool AtomicFile::write(const QString &path, QByteArrayView data, Access access, QString *error,
    const std::function<void()> &beforeReplace)
{
    QString target = path;
    struct stat existing;
    bool replacing = false;
    if (access == Access::document) {
        // A document replaced through a link is written where the link
        // points, and keeps its permissions.
        const QFileInfo info(path);
        if (info.isSymLink())
            target = info.symLinkTarget();
        replacing = ::stat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    }
    const std::optional<QString> temporary = writeTemporary(QFileInfo(target).absolutePath(), data, access, error);
    if (!temporary)
        return false;
    if (replacing)
        ::chmod(QFile::encodeName(*temporary).constData(), existing.st_mode & 07777);
    if (beforeReplace)
        beforeReplace();
    return replace(*temporary, target, error);
}

int AtomicFile::removeStaleTemporaries(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    const qint64 cutoffSeconds
        = QDateTime::currentSecsSinceEpoch() - std::chrono::duration_cast<std::chrono::seconds>(staleAfter).count();
    const uid_t user = ::geteuid();
    int removed = 0;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryName(QFile::decodeName(entry->d_name)))
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(info.st_mode) && info.st_uid == user && info.st_mtim.tv_sec < cutoffSeconds
            && ::unlinkat(::dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

} // namespace framelark
