#include "platform/DBusNotifications.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "support/NotificationServer.h"
#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace framelark;
using framelark::test::NotificationServer;

namespace {

// True once every call the notifier started has come back.
bool settled(const DBusNotifications &notifications)
{
    return notifications.findChildren<QDBusPendingCallWatcher *>().isEmpty();
}

TEST(DBusNotificationsTest, NotificationReachesTheServer)
{
    NotificationServer server;
    ASSERT_TRUE(server.start());
    DBusNotifications notifications;

    notifications.post(QStringLiteral("Screenshot Saved"), QStringLiteral("Framelark_14_12_2026.png"));
    notifications.post(QStringLiteral("Copied to Clipboard"), QString());

    ASSERT_TRUE(server.waitForCount(2));
    const QList<NotificationServer::Notification> expected
        = {{QStringLiteral("Screenshot Saved"), QStringLiteral("Framelark_14_12_2026.png")},
            {QStringLiteral("Copied to Clipboard"), QString()}};
    EXPECT_EQ(server.received(), expected);
    EXPECT_EQ(server.lastAppName(), QStringLiteral("Framelark"));
    // Desktops tie the notification to the program's entry (and its
    // notification settings) through the hint, and show its icon.
    EXPECT_EQ(server.lastAppIcon(), QStringLiteral("framelark"));
    EXPECT_EQ(server.lastDesktopEntry(), QStringLiteral("framelark"));
}

// The tests below rely on it: a notification daemon or file manager installed
// on the machine must not be started on the test's bus by activation.
TEST(DBusNotificationsTest, TheTestBusCanStartNoServiceOfTheMachine)
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr);
    const QDBusReply<QStringList> activatable = bus->activatableServiceNames();
    ASSERT_TRUE(activatable.isValid()) << activatable.error().message().toStdString();
    EXPECT_EQ(activatable.value(), QStringList {QStringLiteral("org.freedesktop.DBus")});
}

TEST(DBusNotificationsTest, WithoutServerNothingWaitsAndOneLineIsLogged)
{
    test::LogCapture log;
    DBusNotifications notifications;

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 3; ++i)
        notifications.post(QStringLiteral("Screenshot Saved"), QStringLiteral("a.png"));
    // Posting only starts the calls; a blocking call would take its timeout.
    EXPECT_LT(timer.elapsed(), 1000);

    ASSERT_TRUE(test::waitUntil([&] { return settled(notifications); }));
    const auto lines = log.linesIn(QStringLiteral("framelark.notifications"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].type, QtWarningMsg);
    EXPECT_TRUE(lines[0].message.startsWith(QStringLiteral("Could not post a notification")));

    // A server that shows up later gets the next notification.
    NotificationServer server;
    ASSERT_TRUE(server.start());
    notifications.post(QStringLiteral("Text Copied"), QStringLiteral("hello"));
    ASSERT_TRUE(server.waitForCount(1));
    EXPECT_EQ(server.received().first().summary, QStringLiteral("Text Copied"));
}

// The poster learns whether a service took its notification: a notice that
// counts as told only once shown relies on it.
TEST(DBusNotificationsTest, ThePosterLearnsWhetherAServiceTookIt)
{
    DBusNotifications notifications;
    QList<bool> answers;
    const auto answered = [&](std::optional<quint32> id) { answers << id.has_value(); };
    notifications.post(QStringLiteral("Framelark is running"), QString(), answered);
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 1; }));

    NotificationServer server;
    ASSERT_TRUE(server.start());
    notifications.post(QStringLiteral("Framelark is running"), QString(), answered);
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 2; }));
    server.stop();
    notifications.post(QStringLiteral("Framelark is running"), QString(), answered);
    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers, QList<bool>({false, true, false}));
    EXPECT_EQ(server.received().size(), 1);
}

// A notification the service took is taken off the screen by the id the
// poster learnt; withdrawing one already gone, or without a service, does
// nothing the poster sees.
TEST(DBusNotificationsTest, ANotificationTakenIsWithdrawnByItsId)
{
    NotificationServer server;
    ASSERT_TRUE(server.start());
    DBusNotifications notifications;
    QList<quint32> ids;
    const auto answered = [&](std::optional<quint32> id) {
        if (id)
            ids << *id;
    };
    notifications.post(QStringLiteral("Framelark is running"), QString(), answered);
    notifications.post(QStringLiteral("Screenshot Saved"), QString(), answered);
    ASSERT_TRUE(test::waitUntil([&] { return ids.size() == 2; }));
    EXPECT_EQ(ids, server.ids());
    notifications.withdraw(ids.first());
    ASSERT_TRUE(test::waitUntil([&] { return !server.closed().isEmpty(); }));
    EXPECT_EQ(server.closed(), QList<uint>({ids.first()}));
    server.stop();
    notifications.withdraw(ids.last());
    QList<bool> after;
    notifications.post(QStringLiteral("Copied to Clipboard"), QString(),
        [&](std::optional<quint32> id) { after << id.has_value(); });
    ASSERT_TRUE(test::waitUntil([&] { return after.size() == 1; }));
    EXPECT_EQ(after, QList<bool>({false}));
    EXPECT_EQ(server.closed().size(), 1);
}

// A server slow to answer, as on a bus another program floods, still shows
// what it is sent, and the poster learns that it did: one that asks how a
// body is read first sends it once answered, however late.
TEST(DBusNotificationsTest, AServerSlowToAnswerShowsEveryNotificationAndIsKnownToHave)
{
    test::LogCapture log;
    NotificationServer server;
    server.setCapabilities({QStringLiteral("body"), QStringLiteral("body-markup")});
    server.setAnswerDelay(6000);
    ASSERT_TRUE(server.startOnAConnectionOfItsOwn());
    DBusNotifications notifications;
    QList<std::optional<quint32>> answers;
    const auto answered = [&](std::optional<quint32> id) { answers << id; };
    notifications.post(QStringLiteral("Screenshot Saved"), QStringLiteral("Framelark_14_12_2026.png"), answered);
    notifications.post(QStringLiteral("Text Copied"), QStringLiteral("a < b"), answered);

    ASSERT_TRUE(test::waitUntil([&] { return answers.size() == 2; }, 30000));
    const QList<NotificationServer::Notification> expected
        = {{QStringLiteral("Screenshot Saved"), QStringLiteral("Framelark_14_12_2026.png")},
            {QStringLiteral("Text Copied"), QStringLiteral("a &lt; b")}};
    EXPECT_EQ(server.received(), expected);
    ASSERT_EQ(server.ids().size(), 2);
    EXPECT_EQ(answers, QList<std::optional<quint32>>({server.ids()[0], server.ids()[1]}));
    EXPECT_TRUE(log.linesIn(QStringLiteral("framelark.notifications")).isEmpty());
}

// A body that needs the server to say how it reads it is never lost to that
// question: a server that refuses it, or a poster gone before the answer
// came (the program ending), still gets the notification, as written.
TEST(DBusNotificationsTest, ABodyWaitingForTheServersAnswerIsSentWhateverComesOfTheQuestion)
{
    const QString body = QStringLiteral("if (a < b && c > d)");
    for (const bool posterGoes : {false, true}) {
        SCOPED_TRACE(posterGoes ? "the poster goes before the answer" : "the question is refused");
        NotificationServer server;
        server.setCapabilities({QStringLiteral("body"), QStringLiteral("body-markup")});
        server.setRefusesCapabilities(!posterGoes);
        // Long enough that the poster is gone well before the answer.
        server.setAnswerDelay(posterGoes ? 2000 : 0);
        ASSERT_TRUE(server.startOnAConnectionOfItsOwn());
        QList<std::optional<quint32>> answers;
        {
            DBusNotifications notifications;
            notifications.post(QStringLiteral("Text Copied"), body, [&](std::optional<quint32> id) { answers << id; });
            if (!posterGoes) {
                ASSERT_TRUE(test::waitUntil([&] { return !answers.isEmpty(); }, 10000));
            }
        }
        ASSERT_TRUE(server.waitForCount(1, 10000));
        const QList<NotificationServer::Notification> expected = {{QStringLiteral("Text Copied"), body}};
        EXPECT_EQ(server.received(), expected);
        if (!posterGoes) {
            EXPECT_EQ(answers, QList<std::optional<quint32>>({server.ids().value(0)}));
        }
    }
}

} // namespace

// A server that reads bodies as markup shows them as written; one that
// does not gets them untouched. Summaries are always plain.
TEST(DBusNotificationsTest, BodiesShowAsWrittenWhateverTheServerReadsThemAs)
{
    const QString code = QStringLiteral("if (a < b && c > d)");
    const QString contact = QStringLiteral("Tom & Jerry <tom@example.com>");
    for (const bool markup : {true, false}) {
        NotificationServer server;
        if (markup)
            server.setCapabilities({QStringLiteral("body"), QStringLiteral("body-markup")});
        ASSERT_TRUE(server.start());
        DBusNotifications notifications;
        notifications.post(QStringLiteral("Text Copied"), code);
        notifications.post(QStringLiteral("a < b"), contact);
        ASSERT_TRUE(server.waitForCount(2)) << markup;
        const QList<NotificationServer::Notification> expected = markup
            ? QList<NotificationServer::Notification> {{QStringLiteral("Text Copied"),
                                                           QStringLiteral("if (a &lt; b &amp;&amp; c &gt; d)")},
                {QStringLiteral("a < b"), QStringLiteral("Tom &amp; Jerry &lt;tom@example.com&gt;")}}
            : QList<NotificationServer::Notification> {
                {QStringLiteral("Text Copied"), code}, {QStringLiteral("a < b"), contact}};
        EXPECT_EQ(server.received(), expected) << markup;
    }
}
