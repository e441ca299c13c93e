/*
 * Writes history files so that a crash leaves either the old content or the new. Data goes to a
 * temporary file, is flushed with fsync and renamed over the target with rename(2), and then the
 * folder is flushed so the rename itself persists. writeThroughTemporary does this with POSIX
 * calls on a caller-named file, and writeAtomically does it through QSaveFile.
 * writeTemporaryBeside and replace split the steps so a caller can decide in between.
 */
#include "history/HistoryFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace framelark {

namespace {

QString lastError()
{
    // Reads errno, so it must run before any later system call can change it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    // write(2) may write fewer bytes than asked or be interrupted by a signal. The loop retries on
    // EINTR and advances by what was written.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Makes a completed rename survive a power loss.
void syncFolderOf(const QString &path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // A failure to open or flush the folder is ignored: the rename has already happened, and only
    // its durability is unconfirmed.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool renameOver(const QString &from, const QString &to, QString *error)
{
    // rename(2) replaces the target in one step, which QFile::rename refuses
    // to do.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        if (error)
            *error = lastError();
        return false;
    }
    syncFolderOf(to);
    return true;
}

} // namespace

bool HistoryFiles::writeThroughTemporary(const QString &tempPath, const QString &path, const QByteArray &data,
    QString *error, const std::function<void()> &beforeReplace)
{
    const QByteArray temp = QFile::encodeName(tempPath);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = lastError();
        return false;
    }
    // The error text is taken before close and unlink, which could overwrite errno.
    if (!writeAll(fd, data) || ::fsync(fd) != 0) {
        if (error)
            *error = lastError();
        ::close(fd);
        ::unlink(temp.constData());
        return false;
    }
    if (::close(fd) != 0) {
        if (error)
            *error = lastError();
        ::unlink(temp.constData());
        return false;
    }
    // At this point the temporary is complete on disk while path still holds its old content.
    if (beforeReplace)
        beforeReplace();
    if (!renameOver(tempPath, path, error)) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

bool HistoryFiles::writeAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // The file's data reached the disk with the commit; its name in the
    // folder must too before anything refers to it.
    syncFolderOf(path);
    return true;
}

QString HistoryFiles::writeTemporaryBeside(const QString &path, const QByteArray &data, QString *error)
{
    QTemporaryFile temp(path + QStringLiteral(".XXXXXX"));
    // On these early returns autoRemove is still on, so the partial file goes away with temp.
    if (!temp.open() || temp.write(data) != data.size() || !temp.flush()) {
        if (error)
            *error = temp.errorString();
        return {};
    }
    // QTemporaryFile::flush only reaches the operating system; fsync puts the data on disk before
    // the name can replace path.
    if (::fsync(temp.handle()) != 0) {
        if (error)
            *error = lastError();
        return {};
    }
    temp.close();
    // The file now outlives temp, and the caller must replace or discard it.
    temp.setAutoRemove(false);
    return temp.fileName();
}

bool HistoryFiles::replace(const QString &tempPath, const QString &path, QString *error)
{
    if (!renameOver(tempPath, path, error)) {
        discard(tempPath);
        return false;
    }
    return true;
}

bool HistoryFiles::replaceQuickly(const QString &tempPath, const QString &path)
{
    // Without the folder sync, the old file may come back after a power loss.
    if (::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        discard(tempPath);
        return false;
    }
    return true;
}

void HistoryFiles::discard(const QString &tempPath)
{
    ::unlink(QFile::encodeName(tempPath).constData());
}

} // namespace framelark
