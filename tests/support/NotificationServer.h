#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <ostream>

namespace framelark::test {

// A desktop notification server on the test's private session bus: it takes
// the service name, answers like a real one and records what it was shown.
class NotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notification {
        QString summary;
        QString body;
        bool operator==(const Notification &) const = default;
        friend void PrintTo(const Notification &notification, std::ostream *out)
        {
            PrintTo(notification.summary, out);
            *out << ": ";
            PrintTo(notification.body, out);
        }
    };

    explicit NotificationServer(QObject *parent = nullptr);
    ~NotificationServer() override;

    // Registers the service; false when the bus or the name is not available.
    bool start();
    // As start(), on a bus connection of the server's own, as a server in
    // another process has: calls from this process then travel through the
    // bus, and their answers can be held back (setAnswerDelay).
    bool startOnAConnectionOfItsOwn();
    // Gives the service up, as a desktop without a notification service.
    void stop();
    QList<Notification> received() const { return m_received; }
    // The id given to each notification received, in the same order.
    QList<uint> ids() const { return m_ids; }
    // The ids CloseNotification was asked for, in order.
    QList<uint> closed() const { return m_closed; }
    // The application name of the last notification.
    QString lastAppName() const { return m_lastAppName; }
    // The icon and the "desktop-entry" hint of the last notification.
    QString lastAppIcon() const { return m_lastAppIcon; }
    QString lastDesktopEntry() const { return m_lastDesktopEntry; }
    // What GetCapabilities answers; "body" alone until set. A real server
    // that shows markup in bodies answers "body-markup" too.
    void setCapabilities(const QStringList &capabilities) { m_capabilities = capabilities; }
    // GetCapabilities answers with an error instead, as a server that does
    // not know the call.
    void setRefusesCapabilities(bool refuses) { m_refusesCapabilities = refuses; }
    // Every answer leaves this long after its call came in, as from a server
    // on a flooded bus; a notification counts as received at once. Only on a
    // connection of the server's own.
    void setAnswerDelay(int ms) { m_answerDelayMs = ms; }
    // Spins the event loop until `count` notifications came in.
    bool waitForCount(int count, int timeoutMs = 5000) const;

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
        const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    bool m_registered = false;
    QString m_connectionName;
    QList<Notification> m_received;
    QList<uint> m_ids;
    QList<uint> m_closed;
    QString m_lastAppName;
    QString m_lastAppIcon;
    QString m_lastDesktopEntry;
    uint m_nextId = 1;
    QStringList m_capabilities {QStringLiteral("body")};
    bool m_refusesCapabilities = false;
    int m_answerDelayMs = 0;

    bool startOn(QDBusConnection bus);
    // The answer to the call being handled, sent after the delay; true when
    // it is left to that.
    bool answerLater(const QVariant &answer);
};

} // namespace framelark::test
