#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framelark {

namespace {

RegularFileContents failure(RegularFileContents::Outcome outcome, int error = 0)
{
    RegularFileContents contents;
    contents.outcome = outcome;
    if (error != 0)
        contents.error = qt_error_string(error);
    return contents;
}

} // namespace

RegularFileContents readRegularFile(const QString &path, qint64 maxBytes)
{
    using Outcome = RegularFileContents::Outcome;
    const QByteArray name = QFile::encodeName(path);
    // Judged before it is opened: opening a device may do something of its
    // own, and opening a FIFO for reading waits for a writer.
    struct stat info {
    };
    if (::stat(name.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? failure(Outcome::missing) : failure(Outcome::failed, errno);
    if (!S_ISREG(info.st_mode))
        return failure(Outcome::notRegular);
    if (info.st_size > maxBytes)
        return failure(Outcome::tooLarge);

    // Not blocking, and judged again once open: the name may have been given
    // to something else in between.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? failure(Outcome::missing) : failure(Outcome::failed, errno);
    RegularFileContents contents;
    contents.outcome = Outcome::read;
    if (::fstat(fd, &info) != 0) {
        contents = failure(Outcome::failed, errno);
    } else if (!S_ISREG(info.st_mode)) {
        contents = failure(Outcome::notRegular);
    } else {
        // One byte past the bound tells a file that grew past it meanwhile.
        contents.data.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes) + 1));
        qsizetype total = 0;
        while (total < contents.data.size()) {
            const ssize_t got = ::read(fd, contents.data.data() + total, size_t(contents.data.size() - total));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                contents = failure(Outcome::failed, errno);
                break;
            }
            if (got == 0)
                break;
            total += got;
            // Grown since it was measured: read on, up to the bound.
            if (total == contents.data.size() && total <= maxBytes)
                contents.data.resize(qsizetype(std::min<qint64>(qint64(total) * 2, maxBytes + 1)));
        }
        if (contents.outcome == Outcome::read) {
            if (total > maxBytes)
                contents = failure(Outcome::tooLarge);
            else
                contents.data.resize(total);
        }
    }
    ::close(fd);
    return contents;
}

} // namespace framelark
