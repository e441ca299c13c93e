/*
 * Stands in for the desktop's notification service on a session bus in tests, recording each call
 * it gets. start and startOnAConnectionOfItsOwn both go through startOn, which exports the
 * object's slots and then takes the service name. stop gives both up again and drops the private
 * connection; the destructor calls it, so a server that is destroyed never leaves the name
 * registered. Notify, GetCapabilities and CloseNotification fill the recorded state that tests
 * read back, while waitForCount spins until enough notifications have come in. When an answer
 * delay is set, answerLater holds each reply for bus calls back on a timer.
 */
#include "support/NotificationServer.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QTimer>

#include <utility>

namespace framelark::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

NotificationServer::NotificationServer(QObject *parent)
    : QObject(parent)
{ }

NotificationServer::~NotificationServer()
{
    stop();
}

void NotificationServer::stop()
{
    // Without a registration there is nothing to give up, so calling stop twice, or before any
    // start, does nothing.
    if (!m_registered)
        return;
    // The name is set only by startOnAConnectionOfItsOwn, so this picks the same connection the
    // service was registered on.
    QDBusConnection bus = m_connectionName.isEmpty() ? QDBusConnection::sessionBus()
                                                      : QDBusConnection(m_connectionName);
    bus.unregisterObject(kPath);
    bus.unregisterService(kService);
    m_registered = false;
    // Clearing the name as the connection is dropped means a later start() goes back to the shared
    // session bus.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(std::exchange(m_connectionName, QString()));
}

bool NotificationServer::start()
{
    return startOn(QDBusConnection::sessionBus());
}

bool NotificationServer::startOnAConnectionOfItsOwn()
{
    // The object's address in hex makes the name differ between servers alive at the same time, so
    // each gets a connection of its own.
    m_connectionName = QStringLiteral("notification-server-%1").arg(quintptr(this), 0, 16);
    if (startOn(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName)))
        return true;
    // On failure m_registered stays false, so stop() would never drop this connection; it is
    // dropped and forgotten here.
    QDBusConnection::disconnectFromBus(std::exchange(m_connectionName, QString()));
    return false;
}

bool NotificationServer::startOn(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots))
        return false;
    if (!bus.registerService(kService)) {
        // Undoing the object registration lets a later start register the path again.
        bus.unregisterObject(kPath);
        return false;
    }
    m_registered = true;
    return true;
}

bool NotificationServer::waitForCount(int count, int timeoutMs) const
{
    return waitUntil([this, count] { return m_received.size() >= count; }, timeoutMs);
}

bool NotificationServer::answerLater(const QVariant &answer)
{
    // Calls made directly from C++ are not delayed; their return value is the answer.
    if (m_answerDelayMs <= 0 || !calledFromDBus())
        return false;
    // With a delayed reply Qt drops the slot's return value, so the reply is built now from the
    // call's message and the captured connection sends it later; the timer is owned by this
    // object, so nothing is sent once it is gone.
    setDelayedReply(true);
    QTimer::singleShot(m_answerDelayMs, this,
        [bus = connection(), reply = message().createReply(answer)] { bus.send(reply); });
    return true;
}

QStringList NotificationServer::GetCapabilities()
{
    // Only calls over the bus get the error; a direct call still returns the capabilities.
    if (m_refusesCapabilities && calledFromDBus()) {
        sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method 'GetCapabilities'"));
        return {};
    }
    answerLater(m_capabilities);
    return m_capabilities;
}

uint NotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
    const QString &summary, const QString &body, const QStringList &, const QVariantMap &hints, int)
{
    m_lastAppName = appName;
    m_lastAppIcon = appIcon;
    m_lastDesktopEntry = hints.value(QStringLiteral("desktop-entry")).toString();
    // Recorded before any delay, so waitForCount sees it at once even while the answer is held
    // back.
    m_received.append({summary, body});
    // A replacing call keeps its id and uses no fresh one: two new notifications get 1 and 2,
    // replacing 1 answers 1, and the next new one gets 3.
    m_ids.append(replacesId != 0 ? replacesId : m_nextId++);
    answerLater(m_ids.last());
    return m_ids.last();
}

void NotificationServer::CloseNotification(uint id) { m_closed.append(id); }

QString NotificationServer::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Framelark tests");
    version = QStringLiteral("1.0");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("Test notification server");
}

} // namespace framelark::test
