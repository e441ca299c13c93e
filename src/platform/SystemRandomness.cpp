/*
 * Fills a buffer from getrandom, looping because a call may return fewer bytes than asked or be
 * interrupted by a signal; any other failure throws a PlatformError with the system's message.
 */
#include "platform/SystemRandomness.h"

#include "platform/PlatformError.h"

#include <cerrno>
#include <cstring>

#include <sys/random.h>

namespace framelark {

void SystemRandomness::fill(void *data, std::size_t size)
{
    auto *bytes = static_cast<unsigned char *>(data);
    while (size > 0) {
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw PlatformError(QStringLiteral("The system gave no random numbers: %1")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        bytes += got;
        size -= std::size_t(got);
    }
}

} // namespace framelark
