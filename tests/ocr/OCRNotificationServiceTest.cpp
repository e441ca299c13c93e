/*
 * Tests the OCR notification service, which turns a copy result, a blank read or an error into a
 * summary and body for a notifications sink. The first two tests give it a fake sink that records
 * each posted pair. The last one wires it to the desktop's notifications, with a test server
 * standing in as the receiving desktop.
 */
#include "ocr/OCRNotificationService.h"

#include "platform/DBusNotifications.h"
#include "fakes/FakeNotifications.h"
#include "platform/QtPrinters.h"
#include "support/NotificationServer.h"

#include <gtest/gtest.h>

using namespace framelark;
using Posted = FakeNotifications::Posted;

TEST(OCRNotificationService, textCopiedShowsTheCountAndAPreviewOfAHundredCharacters)
{
    // Exactly 100 characters, ending in "b", so the first case shows a preview that is not cut,
    // with no "...".
    const QString hundred = QString(99, 'a') + "b";
    // Each a family emoji of five code points: the preview never cuts one.
    QString families;
    for (int i = 0; i < 101; ++i)
        families += QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    struct Case {
        const char *name;
        QString text;
        // The count shown is the caller's, not the text's length: "abc" with 7 reads "7
        // characters".
        qsizetype count;
        QString body;
    };
    // Each family emoji is 3 surrogate pairs plus 2 joiners, or 8 UTF-16 units. So families.size()
    // / 101 * 100 is 800 units: exactly 100 whole emoji before the "...".
    const QList<Case> cases = {
        {"a hundred", hundred, 100, "100 characters: " + hundred},
        {"a hundred and one", hundred + "c", 101, "101 characters: " + hundred + "..."},
        {"the caller's count", "abc", 7, "7 characters: abc"},
        {"clusters", families, 101, "101 characters: " + families.left(families.size() / 101 * 100) + "..."},
    };
    for (const auto &c : cases) {
        // A fresh fake per case, so posted holds only this case's one notification.
        FakeNotifications notifications;
        OCRNotificationService service(notifications);
        service.showTextCopiedNotification(c.text, c.count);
        EXPECT_EQ(notifications.posted, QList<Posted>({{"Text Copied", c.body}})) << c.name;
    }
}

TEST(OCRNotificationService, noTextAndFailureNotifications)
{
    FakeNotifications notifications;
    OCRNotificationService service(notifications);
    service.showNoTextFoundNotification();
    service.showErrorNotification("Recognition already in progress");
    EXPECT_EQ(notifications.posted,
        QList<Posted>({{"No Text Found", "Could not detect any text in the selected region"},
            {"OCR Failed", "Recognition already in progress"}}));
}

TEST(OCRNotificationService, onTheDesktopsNotificationsItPostsToTheDesktop)
{
    // The server must be running before the desktop sink posts. Delivery is not immediate, so the
    // test waits for the count before reading what arrived.
    test::NotificationServer server;
    ASSERT_TRUE(server.start());
    DBusNotifications desktop;
    OCRNotificationService service(desktop);
    service.showErrorNotification("Display not found");
    ASSERT_TRUE(server.waitForCount(1));
    EXPECT_EQ(server.received().first().summary, "OCR Failed");
    EXPECT_EQ(server.received().first().body, "Display not found");
}
