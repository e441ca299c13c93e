#include "platform/InstanceChannel.h"

#include "platform/PlatformLogging.h"
#include "platform/RuntimeFolder.h"

#include <QFile>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace framelark {

namespace {

const QByteArray takenReply = QByteArrayLiteral("taken\n");
const QByteArray refusedReply = QByteArrayLiteral("refused\n");
const QByteArray quittingReply = QByteArrayLiteral("quitting\n");

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

// Whether `path` holds something other than a socket (a file, a FIFO, a
// folder, a link): nothing a program listens on, nor will.
bool holdsNonSocket(const QString &path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && !S_ISSOCK(info.st_mode);
}

// What stands in the way of listening at `path`; empty when nothing is
// there, or a socket nobody listens on any longer, which is removed.
QString occupant(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT ? QString() : qt_error_string(errno);
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("a link is there");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder is there");
    if (!S_ISSOCK(info.st_mode))
        return QStringLiteral("a file of another program is there");
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return QStringLiteral("another program listens there");
    }
    if (probe.error() != QLocalSocket::ConnectionRefusedError)
        return probe.errorString();
    // One left by a run that ended without closing it (a crash).
    if (::unlink(name.constData()) != 0)
        return qt_error_string(errno);
    return {};
}

} // namespace

QString InstanceChannel::defaultSocketPath()
{
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Framelark.socket");
}

InstanceChannel::InstanceChannel(const QString &socketPath, QObject *parent)
    : QObject(parent)
    , m_socketPath(socketPath)
{ }

InstanceChannel::~InstanceChannel()
{
    // Closing removes the socket file: a later start then finds no one.
    if (m_server)
        m_server->close();
}

bool InstanceChannel::listen(Handler handler)
{
    m_handler = std::move(handler);
    m_listenError = m_socketPath.isEmpty() ? QStringLiteral("there is no runtime folder") : occupant(m_socketPath);
    if (m_listenError.isEmpty()) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server->listen(m_socketPath)) {
            m_listenError = m_server->errorString();
            delete m_server;
        }
    }
    if (!m_listenError.isEmpty()) {
        qCWarning(lcPlatform, "Cannot listen at %s: a later start cannot reach this one (%s)",
            qUtf8Printable(m_socketPath), qUtf8Printable(m_listenError));
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::takeConnections);
    return true;
}

void InstanceChannel::takeConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        // Qt reads no more than this, however much the other end writes.
        socket->setReadBufferSize(maxRequestBytes + 1);
        QTimer::singleShot(requestTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        readRequest(socket);
    }
}

void InstanceChannel::readRequest(QLocalSocket *socket)
{
    if (socket->property("answered").toBool())
        return;
    const QByteArray buffered = socket->peek(maxRequestBytes + 1);
    const qsizetype end = buffered.indexOf('\n');
    if (end < 0) {
        if (buffered.size() > maxRequestBytes) {
            qCDebug(lcPlatform) << "Refused a request on the instance channel";
            answer(socket, refusedReply);
        }
        return;
    }
    const QString request = QString::fromUtf8(buffered.first(end));
    qCDebug(lcPlatform) << "Request from a later start:" << request;
    if (m_quitting) {
        // Taken now, it would be dropped with the program.
        qCDebug(lcPlatform) << "Quitting: the later start runs once this one has ended";
        answer(socket, quittingReply);
        return;
    }
    const bool taken = m_handler && m_handler(request);
    if (!taken)
        qCDebug(lcPlatform) << "Refused a request on the instance channel";
    answer(socket, taken ? takenReply : refusedReply);
}

void InstanceChannel::answer(QLocalSocket *socket, const QByteArray &reply)
{
    socket->setProperty("answered", true);
    socket->write(reply);
    // Closes once the answer is written; the timer ends one whose other end
    // never reads it.
    socket->disconnectFromServer();
}

InstanceChannel::Answer InstanceChannel::send(
    const QString &request, int timeoutMs, const QString &socketPath, const std::function<bool()> &giveUp)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray line = request.toUtf8() + '\n';
    // Tried again until the time is up: the running program listens once its
    // hot keys are held, a moment after it took the lock this start found
    // held, and closes connections beyond the ones it serves at once.
    for (;; QThread::msleep(50)) {
        if (socketPath.isEmpty() || holdsNonSocket(socketPath) || (giveUp && giveUp()))
            return Answer::none;
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(remainingMs(deadline))) {
            socket.write(line);
            QByteArray reply;
            while (!reply.contains('\n') && socket.waitForReadyRead(remainingMs(deadline)))
                reply += socket.readAll();
            if (reply == takenReply)
                return Answer::taken;
            if (reply == refusedReply)
                return Answer::refused;
            if (reply == quittingReply)
                return Answer::quitting;
        }
        if (deadline.hasExpired())
            return Answer::none;
    }
}

} // namespace framelark
