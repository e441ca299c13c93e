#include "platform/InstanceChannel.h"

#include "platform/PlatformLogging.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace framelark {

namespace {

const QByteArray takenReply = QByteArrayLiteral("taken\n");
const QByteArray refusedReply = QByteArrayLiteral("refused\n");

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

QString InstanceChannel::defaultSocketPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/Framelark.socket");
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
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // One left by a run that ended without closing it (a crash): this
    // process holds the lock, so no other one is listening there.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        qCWarning(lcPlatform, "Cannot listen at %s: a later start cannot reach this one (%s)",
            qUtf8Printable(m_socketPath), qUtf8Printable(m_server->errorString()));
        delete m_server;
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
        if (buffered.size() > maxRequestBytes)
            answer(socket, false);
        return;
    }
    const QString request = QString::fromUtf8(buffered.first(end));
    qCDebug(lcPlatform) << "Request from a later start:" << request;
    answer(socket, m_handler && m_handler(request));
}

void InstanceChannel::answer(QLocalSocket *socket, bool taken)
{
    if (!taken)
        qCDebug(lcPlatform) << "Refused a request on the instance channel";
    socket->setProperty("answered", true);
    socket->write(taken ? takenReply : refusedReply);
    // Closes once the answer is written; the timer ends one whose other end
    // never reads it.
    socket->disconnectFromServer();
}

InstanceChannel::Answer InstanceChannel::send(const QString &request, int timeoutMs, const QString &socketPath)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QByteArray line = request.toUtf8() + '\n';
    // Tried again until the time is up: the running program listens once its
    // hot keys are held, a moment after it took the lock this start found
    // held, and closes connections beyond the ones it serves at once.
    for (;; QThread::msleep(50)) {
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
        }
        if (deadline.hasExpired())
            return Answer::none;
    }
}

} // namespace framelark
