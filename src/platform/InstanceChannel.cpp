#include "platform/InstanceChannel.h"

#include "platform/PlatformLogging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace framelark {

namespace {

const QString serviceName = QStringLiteral("org.framelark.Framelark");
const QString objectPath = QStringLiteral("/org/framelark/Framelark");

} // namespace

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
{ }

InstanceChannel::~InstanceChannel()
{
    if (!m_listening)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject(objectPath);
    bus.unregisterService(serviceName);
}

bool InstanceChannel::listen(Handler handler)
{
    m_handler = std::move(handler);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCWarning(lcPlatform, "No session bus: a later start cannot reach this one");
        return false;
    }
    if (!bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots)
        || !bus.registerService(serviceName)) {
        qCWarning(lcPlatform, "Cannot take the bus name %s: a later start cannot reach this one (%s)",
            qUtf8Printable(serviceName), qUtf8Printable(bus.lastError().message()));
        bus.unregisterObject(objectPath);
        return false;
    }
    m_listening = true;
    return true;
}

void InstanceChannel::Open(const QString &request)
{
    qCDebug(lcPlatform) << "Request from a later start:" << request;
    if (m_handler)
        m_handler(request);
}

bool InstanceChannel::send(const QString &request, int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The running program takes its name once its hot keys are held, a
    // moment after it took the lock this start found held.
    const QDeadlineTimer deadline(timeoutMs);
    while (!bus.interface()->isServiceRegistered(serviceName)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, QStringLiteral("Open"));
    call << request;
    const QDBusMessage reply = bus.call(call, QDBus::Block, int(std::max<qint64>(deadline.remainingTime(), 1000)));
    if (reply.type() == QDBusMessage::ErrorMessage) {
        qCWarning(lcPlatform, "The running Framelark did not take the request: %s",
            qUtf8Printable(reply.errorMessage()));
        return false;
    }
    return true;
}

} // namespace framelark
