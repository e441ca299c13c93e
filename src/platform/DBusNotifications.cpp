#include "platform/DBusNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

namespace framelark {

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "framelark.notifications")

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kApplicationName = QStringLiteral("Framelark");
// A server that takes longer than this is treated as absent; the call runs
// in the background either way.
constexpr int kCallTimeoutMs = 5000;

} // namespace

DBusNotifications::DBusNotifications(QObject *parent)
    : QObject(parent)
{ }

void DBusNotifications::post(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        reportFailure(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    call << kApplicationName // app_name
         << uint(0) // replaces_id: a new notification
         << QString() // app_icon
         << summary << body //
         << QStringList() // actions
         << QVariantMap() // hints
         << int(-1); // expire_timeout: the server's default
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            reportFailure(reply.error().message());
        else
            m_failureReported = false;
    });
}

void DBusNotifications::reportFailure(const QString &reason)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    qCWarning(lcNotifications, "Could not post a notification: %s", qUtf8Printable(reason));
}

} // namespace framelark
