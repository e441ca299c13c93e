// The tray icon, its menu, and what is said where there is no tray.

#include "FramelarkProgramFixture.h"

#include "app/FramelarkProgram.h"
#include "app/StatusNotifierHost.h"
#include "app/TrayHost.h"

#include "support/NotificationServer.h"
#include "support/SyntheticInput.h"
#include "support/TestSupport.h"

#include <QSet>
#include <QSettings>

#include <gtest/gtest.h>

using namespace framelark;
using namespace framelark::test;

// Without a tray, the first start says once how to reach the program, and
// starting it again opens a window with the menu's entries; an option opens
// what it names.
TEST_F(FramelarkProgramTest, withoutATrayASecondStartOpensTheMenuWindow)
{
    QSettings().remove(QStringLiteral("shell.toldWithoutTray"));
    startProgram();
    ASSERT_TRUE(notifications.waitForCount(1, withoutTrayMs)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Framelark is running"));
    EXPECT_TRUE(notifications.received().first().body.contains(QStringLiteral("Start Framelark again")));
    EXPECT_FALSE(shownTitles().contains(QStringLiteral("Framelark")));

    FramelarkProgram second;
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(waitUntil([&] { return !second.isRunning(); }, secondStartMs));
    EXPECT_TRUE(second.endedNormallyWith(0)) << second.output().toStdString();
    EXPECT_TRUE(waitUntil([] { return shownTitles().contains(QStringLiteral("Framelark")); }))
        << shownTitles().join(u',').toStdString();
    // Escape closes it, as it closes a menu.
    ASSERT_TRUE(waitUntil([] { return focusedTitle() == QStringLiteral("Framelark"); })) << focusedTitle().toStdString();
    input.tap(SyntheticInput::escape);
    EXPECT_TRUE(waitUntil([] { return !shownTitles().contains(QStringLiteral("Framelark")); }))
        << shownTitles().join(u',').toStdString();

    FramelarkProgram preferences;
    preferences.setArguments({QStringLiteral("--preferences")});
    ASSERT_TRUE(preferences.start());
    EXPECT_TRUE(
        waitUntil([] { return shownTitles().contains(QStringLiteral("Framelark Preferences")); }, secondStartMs))
        << shownTitles().join(u',').toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();

    // Told once, not at every start.
    startProgram();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_EQ(notifications.received().size(), 1);
}

// Without a tray, one notice says how to reach the program and which capture
// keys work. It counts as told only once a notification service took it:
// on a desktop without one, nobody saw it, and the next start says it.
TEST_F(FramelarkProgramTest, withoutATrayOneNoticeSaysWhatWorksOnceAServiceShowsIt)
{
    QSettings().remove(QStringLiteral("shell.toldWithoutTray"));
    notifications.stop();
    startProgram();
    ASSERT_TRUE(waitUntil(
        [&] { return program.output().contains(QStringLiteral("Could not post a notification")); }, withoutTrayMs))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_FALSE(storedFlag("shell.toldWithoutTray"));

    ASSERT_TRUE(notifications.start());
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('7', quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | locks)));
    startProgram();
    ASSERT_TRUE(notifications.waitForCount(1, withoutTrayMs)) << program.output().toStdString();
    const NotificationServer::Notification notice = notifications.received().first();
    EXPECT_EQ(notice.summary, QStringLiteral("Framelark is running"));
    EXPECT_TRUE(notice.body.contains(QStringLiteral("Start Framelark again"))) << notice.body.toStdString();
    EXPECT_TRUE(notice.body.endsWith(QStringLiteral(
        "Ctrl+Super+7 is in use by another program (Capture Scroll: only from the menu); the other capture keys work.")))
        << notice.body.toStdString();
    // Told once the service's answer is back (the notice on the screen is
    // not enough: a quit before the answer says it again next time).
    EXPECT_TRUE(waitUntil([] { return storedFlag("shell.toldWithoutTray"); }, settingsWriteMs))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_EQ(notifications.received().size(), 1);
    EXPECT_TRUE(storedFlag("shell.toldWithoutTray"));
}

// Started with the session, the program may come up before the panel that
// holds the tray: its icon docks there a moment later, and nothing says the
// desktop has no tray, nor is that kept as said. A key another program holds,
// which that word would have named, is told on its own.
TEST_F(FramelarkProgramTest, aTrayThatComesUpAfterTheStartTakesTheIconAndNothingSaysThereIsNone)
{
    QSettings().remove(QStringLiteral("shell.toldWithoutTray"));
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('7', quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | locks)));
    program.enableDebugLines(QStringLiteral("framelark.app"));
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return program.output().contains(QStringLiteral("No system tray is available")); }))
        << program.output().toStdString();
    TrayHost tray;
    ASSERT_TRUE(tray.isRunning());
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcons().size() == 1; }, 10000)) << program.output().toStdString();
    ASSERT_TRUE(waitUntil(
        [&] { return program.output().contains(QStringLiteral("A tray came up after the start; the icon docks there")); }, withoutTrayMs))
        << program.output().toStdString();
    ASSERT_TRUE(notifications.waitForCount(1)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Ctrl+Super+7 is in use by another program"));
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_EQ(notifications.received().size(), 1);
    EXPECT_FALSE(storedFlag("shell.toldWithoutTray"));
}

// A panel later still than the program waits for (a busy machine starting
// the session): the notice that the desktop has no tray leaves the screen as
// the icon docks, and counts as never given, so that a start on a desktop
// really without one says it.
TEST_F(FramelarkProgramTest, aTrayComingUpAfterTheNoticeThatThereIsNoneTakesTheNoticeBack)
{
    QSettings().remove(QStringLiteral("shell.toldWithoutTray"));
    program.enableDebugLines(QStringLiteral("framelark.app"));
    startProgram();
    ASSERT_TRUE(notifications.waitForCount(1, withoutTrayMs)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Framelark is running"));
    ASSERT_TRUE(waitUntil([] { return storedFlag("shell.toldWithoutTray"); }, settingsWriteMs))
        << program.output().toStdString();
    EXPECT_TRUE(notifications.closed().isEmpty());

    TrayHost tray;
    ASSERT_TRUE(tray.isRunning());
    ASSERT_TRUE(waitUntil([&] { return tray.dockedIcons().size() == 1; }, 10000)) << program.output().toStdString();
    EXPECT_TRUE(waitUntil([&] { return notifications.closed() == notifications.ids(); }, withoutTrayMs))
        << program.output().toStdString();
    EXPECT_TRUE(waitUntil([] { return !storedFlag("shell.toldWithoutTray"); }, settingsWriteMs))
        << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
    EXPECT_EQ(notifications.received().size(), 1);
    EXPECT_FALSE(storedFlag("shell.toldWithoutTray"));
}

// On a panel that draws the menu itself (a StatusNotifier host), each
// capture's key stands in the panel's own column of keys, not written into
// its label; a key another program holds is said in the label instead.
// Every entry has an icon.
TEST_F(FramelarkProgramTest, aPanelDrawingTheMenuGetsTheKeysAsShortcutsApartFromTheLabelsAndAnIconForEach)
{
    StatusNotifierHost panel;
    ASSERT_TRUE(panel.start());
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('7', quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | locks)));
    startProgram();
    ASSERT_TRUE(waitUntil([&] { return panel.registeredItems().size() == 1; })) << program.output().toStdString();
    QList<StatusNotifierHost::Entry> menu;
    ASSERT_TRUE(waitUntil([&] {
        menu = panel.menuOf(panel.registeredItems().first());
        return menu.size() == 13;
    })) << menu.size();
    const QList<QStringList> noKeys;
    const auto keys = [](const char *digit) {
        return QList<QStringList> {{QStringLiteral("Super"), QStringLiteral("Control"), QString::fromLatin1(digit)}};
    };
    const struct {
        int index;
        const char *label;
        QList<QStringList> shortcut;
    } entries[] = {
        {0, "Capture Region", keys("4")},
        {1, "Capture Window", keys("5")},
        {2, "Capture Fullscreen", keys("6")},
        {3, "Capture Scroll (Ctrl+Super+7 in use by another program)", noKeys},
        {4, "Capture Text (OCR)", keys("8")},
        {6, "Screenshot History", noKeys},
        {8, "Preferences...", noKeys},
        {12, "Quit Framelark", noKeys},
    };
    const auto keysText = [](const QList<QStringList> &keys) {
        QStringList sequence;
        for (const QStringList &key : keys)
            sequence << key.join(QLatin1Char('+'));
        return sequence.join(QStringLiteral(", ")).toStdString();
    };
    for (const auto &entry : entries) {
        EXPECT_EQ(menu[entry.index].label.toStdString(), entry.label) << entry.index;
        EXPECT_EQ(keysText(menu[entry.index].shortcut), keysText(entry.shortcut)) << entry.label;
    }
    EXPECT_TRUE(menu[5].separator);
    // An entry without an icon starts further left in the panel's menu than
    // one with: every entry gets one, whatever the icon theme has.
    for (const StatusNotifierHost::Entry &entry : menu)
        EXPECT_TRUE(entry.separator || entry.hasIcon) << entry.label.toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}

// A capture key another program holds is told in a notification naming it;
// the other keys work.
TEST_F(FramelarkProgramTest, aKeyHeldByAnotherProgramIsTold)
{
    SyntheticInput otherProgram;
    for (int locks : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        ASSERT_TRUE(otherProgram.grabKey('7', quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4 | locks)));
    startProgram();
    ASSERT_TRUE(notifications.waitForCount(1)) << program.output().toStdString();
    EXPECT_EQ(notifications.received().first().summary, QStringLiteral("Ctrl+Super+7 is in use by another program"));
    EXPECT_EQ(notifications.received().first().body,
        QStringLiteral("Capture Scroll: only from Framelark's menu. The other capture keys work."));

    const QSet<quint32> before = windowIds();
    pressHotKey('6');
    ASSERT_TRUE(waitUntil([&] { return thumbnailAppeared(before); }, cardMs)) << program.output().toStdString();
    EXPECT_TRUE(program.terminate()) << program.output().toStdString();
}
