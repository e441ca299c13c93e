#include "support/NotificationServer.h"

#include "support/TestSupport.h"

#include <QDBusConnection>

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
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(kPath);
    bus.unregisterService(kService);
    m_registered = false;
}

bool NotificationServer::start()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots))
        return false;
    if (!bus.registerService(kService)) {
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

QStringList NotificationServer::GetCapabilities()
{
    return m_capabilities;
}

uint NotificationServer::Notify(const QString &appName, uint replacesId, const QString &appIcon,
    const QString &summary, const QString &body, const QStringList &, const QVariantMap &hints, int)
{
    m_lastAppName = appName;
    m_lastAppIcon = appIcon;
    m_lastDesktopEntry = hints.value(QStringLiteral("desktop-entry")).toString();
    m_received.append({summary, body});
    m_ids.append(replacesId != 0 ? replacesId : m_nextId++);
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
