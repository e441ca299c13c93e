/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call on the Qt event loop. The handler only writes a
 * byte to one end of a socket pair. A QSocketNotifier on the other end runs readSignal, which
 * drains the socket and calls the callback. The socket pair and the saved handlers are
 * process-wide, so only one instance watches, and its destructor puts the earlier handlers back.
 */
#include "platform/TerminationSignal.h"

#include "platform/PlatformLogging.h"

#include <QSocketNotifier>

#include <cerrno>
#include <iterator>
#include <utility>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace framelark {

namespace {

int signalPipe[2] = {-1, -1};
constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction previousActions[std::size(endingSignals)];
bool installed[std::size(endingSignals)] = {};

void onTerminate(int)
{
    // write may change errno, and the interrupted code could be relying on it.
    const int savedErrno = errno;
    const char byte = 1;
    // If the socket is full the byte is dropped without blocking; a byte already waiting is enough
    // to bring on the callback.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignal::TerminationSignal(std::function<void()> onSignal, QObject *parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    if (signalPipe[0] != -1) {
        qCWarning(lcPlatform) << "SIGTERM is already being watched";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(lcPlatform) << "Cannot watch SIGTERM:" << strerror(errno);
        return;
    }
    // The handler must never block, whatever piles up; nor must the event
    // loop, which drains the pipe until it is empty.
    for (int fd : signalPipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignal::readSignal);

    struct sigaction action {
    };
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(endingSignals); ++i) {
        const int number = endingSignals[i];
        if (::sigaction(number, nullptr, &previousActions[i]) != 0)
            continue;
        // A SIGINT or SIGHUP that was already ignored stays ignored; SIGTERM is taken over
        // regardless.
        if (number != SIGTERM && previousActions[i].sa_handler == SIG_IGN)
            continue;
        installed[i] = ::sigaction(number, &action, nullptr) == 0;
    }
    // Reflects SIGTERM alone.
    m_installed = installed[0];
}

TerminationSignal::~TerminationSignal()
{
    for (size_t i = 0; i < std::size(endingSignals); ++i)
        if (std::exchange(installed[i], false))
            ::sigaction(endingSignals[i], &previousActions[i], nullptr);
    if (m_notifier) {
        delete m_notifier;
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void TerminationSignal::readSignal()
{
    char buffer[16];
    // A short read, or -1 once the nonblocking socket is empty, ends the loop, so several signals
    // arriving together lead to one callback.
    while (::read(signalPipe[1], buffer, sizeof buffer) == sizeof buffer) { }
    if (m_onSignal)
        m_onSignal();
}

} // namespace framelark
