#pragma once

#include "platform/Notifications.h"

#include <QList>
#include <QObject>

namespace framelark {

// Desktop notifications through the freedesktop notification service on the
// session bus. Each post is one asynchronous call: the caller never waits,
// and without a service (or without a bus) nothing is shown. The first
// failure is logged; later ones stay quiet until a post gets through again.
// Texts are plain: a server that reads bodies as markup gets the body with
// "&", "<" and ">" escaped, so that "a < b && c > d" shows as written.
// Whether it does is asked before such a body is sent; a notification is
// never lost to that question: unanswered or refused, or still asked when
// the poster goes (the program ending), the body is sent as written.
class DBusNotifications : public QObject, public Notifications
{
    Q_OBJECT
public:
    explicit DBusNotifications(QObject *parent = nullptr);
    ~DBusNotifications() override;

    void post(const QString &summary, const QString &body, Answered answered = {}) override;
    void withdraw(quint32 id) override;

    // The text as markup that shows it as it is.
    static QString plainInMarkup(const QString &text);

signals:
    // A post was shown, or cannot be.
    void answered();

private:
    // A body waiting for the server to say whether it reads markup.
    struct Held {
        QObject *question;
        QString summary;
        QString body;
    };

    void notify(const QString &summary, const QString &body, Answered answered);
    void reportFailure(const QString &reason, const Answered &answered);

    bool m_failureReported = false;
    QList<Held> m_held;
};

} // namespace framelark
