#include "platform/DBusNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QTimer>
#include <QVariantMap>

#include <utility>

namespace framelark {

namespace {

Q_LOGGING_CATEGORY(lcNotifications, "framelark.notifications")

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kApplicationName = QStringLiteral("Framelark");
// The name of the program's icon and of its desktop entry (framelark.desktop),
// through which desktops apply the user's notification settings for it.
const QString kDesktopName = QStringLiteral("framelark");
// How long an answer is waited for, in the background: the bus's own
// default. A server slow to answer (on a bus flooded by another program, or
// started by the bus on first use on a busy machine) still shows what it was
// sent; a shorter wait would only take a shown notification for one not
// shown.
constexpr int kCallTimeoutMs = 25000;

QDBusMessage notifyCall(const QString &summary, const QString &body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    call << kApplicationName // app_name
         << uint(0) // replaces_id: a new notification
         << kDesktopName // app_icon
         << summary << body //
         << QStringList() // actions
         << QVariantMap {{QStringLiteral("desktop-entry"), kDesktopName}} // hints
         << int(-1); // expire_timeout: the server's default
    return call;
}

} // namespace

DBusNotifications::DBusNotifications(QObject *parent)
    : QObject(parent)
{ }

void DBusNotifications::post(const QString &summary, const QString &body, Answered answered)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Told on the event loop's next turn, as a service's answer would be.
        QTimer::singleShot(0, this, [this, answered] { reportFailure(QStringLiteral("no session bus"), answered); });
        return;
    }
    // Text without markup's characters reads the same to every server.
    if (!body.contains(u'&') && !body.contains(u'<') && !body.contains(u'>')) {
        notify(summary, body, answered);
        return;
    }
    // Whether the server reads the body as markup decides how it is sent;
    // asked each time, as the server may be replaced while we run. The body
    // is held meanwhile, never lost to the question: a server that leaves it
    // unanswered or refuses it gets the body as written, which a server
    // reading markup still shows, if less exactly; and a server that is not
    // there refuses the notification in turn, which is the failure told.
    const QDBusMessage capabilities
        = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("GetCapabilities"));
    auto *asking = new QDBusPendingCallWatcher(bus.asyncCall(capabilities, kCallTimeoutMs), this);
    m_held.append({asking, summary, body});
    connect(asking, &QDBusPendingCallWatcher::finished, this,
        [this, summary, body, answered](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            m_held.removeIf([finished](const Held &held) { return held.question == finished; });
            const QDBusPendingReply<QStringList> reply = *finished;
            const bool markup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
            notify(summary, markup ? plainInMarkup(body) : body, answered);
        });
}

DBusNotifications::~DBusNotifications()
{
    // The program ends with a body still waiting for the server's answer:
    // it is sent as written, with no answer waited for.
    if (m_held.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const Held &held : std::as_const(m_held))
        bus.send(notifyCall(held.summary, held.body));
}

QString DBusNotifications::plainInMarkup(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

void DBusNotifications::notify(const QString &summary, const QString &body, Answered answered)
{
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(notifyCall(summary, body), kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, answered](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            reportFailure(reply.error().message(), answered);
            return;
        }
        m_failureReported = false;
        if (answered)
            answered(reply.value());
        emit this->answered();
    });
}

void DBusNotifications::reportFailure(const QString &reason, const Answered &answered)
{
    if (!m_failureReported) {
        m_failureReported = true;
        qCWarning(lcNotifications, "Could not post a notification: %s", qUtf8Printable(reason));
    }
    if (answered)
        answered(std::nullopt);
    emit this->answered();
}

void DBusNotifications::withdraw(quint32 id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("CloseNotification"));
    call << uint(id);
    // One already gone, or a service gone since, answers with an error:
    // nothing is left to take off the screen either way.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        if (finished->isError())
            qCDebug(
                lcNotifications, "A notification was not withdrawn: %s", qUtf8Printable(finished->error().message()));
    });
}

} // namespace framelark
