/*
 * Tests the permission service against a fake screen access and a settings writer: its status and
 * change signal, the alert's texts, buttons and what each button does, the pending-check flag, and
 * a restart that starts a new instance only after the old one ends. Each fixture test clears the
 * application's settings before and after. Flags are read back through a fresh QSettings only
 * after the writer is flushed, so the check sees the file as another process would. makeService
 * wires the quit and new-instance hooks into the events list so tests can compare the order of
 * what happened. The restart tests run this same test binary again as a child process.
 */
#include "capture/PermissionService.h"
#include "fakes/FakeScreenAccess.h"

#include "platform/SettingsWriter.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace framelark;
using namespace framelark::test;

namespace {

// Finds an alert button by its visible text; returns null when none matches or the match is not a
// QPushButton, so callers assert on the result before clicking.
QPushButton *button(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton *>(b);
    return nullptr;
}

} // namespace

class PermissionServiceTest : public ::testing::Test
{
protected:
    // Starts every test from empty settings so no flag from an earlier test or run leaks in.
    void SetUp() override { QSettings().clear(); }
    void TearDown() override
    {
        // The writer must flush without error before the file is cleared for the next test.
        EXPECT_TRUE(settings.flush());
        QSettings().clear();
    }

    // The flag as the settings file holds it, once what was stored is there.
    bool flag(const QString &key)
    {
        // Reads through a new QSettings rather than the writer, so the value is what reached the
        // file; an absent key reads as false.
        EXPECT_TRUE(settings.flush());
        return QSettings().value(key, false).toBool();
    }

    // A service whose quit rule answers `quitAllowed`, recording what it did.
    std::unique_ptr<PermissionService> makeService()
    {
        auto service = std::make_unique<PermissionService>(access, settings);
        // The hook reads quitAllowed when it is called, not when the service is made, so a test
        // may change the answer afterwards.
        service->setRequestQuit([this] {
            events.append(QStringLiteral("quit asked"));
            return quitAllowed;
        });
        service->setStartNewInstance([this] {
            // What the new instance reads: the file as it is when it starts.
            const bool pending = QSettings().value(PermissionService::pendingCheckKey, false).toBool();
            // Records whether the pending-check flag was already in the file when the new instance
            // started; Restart App with an accepted quit expects true here.
            events.append(QStringLiteral("new instance (pending %1)").arg(pending ? "true" : "false"));
        });
        // Keeps the delayed restart of openSettingsAndRestart short enough to show up within a
        // waitUntil.
        service->setRestartDelay(std::chrono::milliseconds(20));
        return service;
    }

    FakeScreenAccess access;
    // Writes the same file and format that a default QSettings uses, so the service's stores and
    // the test's reads meet.
    SettingsWriter settings {QSettings().fileName(), QSettings().format()};
    bool quitAllowed = true;
    QStringList events;
};

TEST_F(PermissionServiceTest, StatusFollowsRefreshesAndRequests)
{
    auto service = makeService();
    EXPECT_EQ(service->status(), ScreenCapturePermission::notDetermined);
    EXPECT_FALSE(flag(PermissionService::hasRequestedKey));
    QSignalSpy changes(service.get(), &PermissionService::statusChanged);

    // The fake refuses by default, so the first request returns false, moves the status to denied
    // and sets the has-requested flag.
    EXPECT_FALSE(runTask(service->requestPermission()));
    EXPECT_EQ(service->status(), ScreenCapturePermission::denied);
    EXPECT_TRUE(flag(PermissionService::hasRequestedKey));

    // After a refresh the fake reports notDetermined; the second refresh leaves the status as it
    // is, so it must emit no change.
    service->refreshStatus();
    EXPECT_EQ(service->status(), ScreenCapturePermission::notDetermined);
    service->refreshStatus();

    access.grantOnRequest = true;
    EXPECT_TRUE(runTask(service->requestPermission()));
    EXPECT_EQ(service->status(), ScreenCapturePermission::granted);
    EXPECT_EQ(changes.count(), 3); // denied, notDetermined, granted: never a repeat
}

TEST_F(PermissionServiceTest, StartsGrantedWhenTheDesktopAllowsCapture)
{
    access.access = true;
    auto service = makeService();
    EXPECT_EQ(service->status(), ScreenCapturePermission::granted);
    EXPECT_TRUE(service->hasScreenAccess());
}

TEST_F(PermissionServiceTest, AlertShowsItsTextsAndButtonsInOrder)
{
    auto service = makeService();
    service->showPermissionAlert();
    QMessageBox *box = service->alert();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Screen Recording Permission Required"));
    EXPECT_EQ(box->informativeText(),
        QStringLiteral(
            "If you've already enabled permission, restart to apply.\nOtherwise, open System Settings to enable it."));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    // The buttons as the user reads them, left to right.
    QList<QAbstractButton *> shown = box->buttons();
    // Orders the buttons by their x position within the box, because buttons() gives no layout
    // order.
    std::sort(shown.begin(), shown.end(), [box](QAbstractButton *a, QAbstractButton *b) {
        return a->mapTo(box, QPoint(0, 0)).x() < b->mapTo(box, QPoint(0, 0)).x();
    });
    QStringList texts;
    for (QAbstractButton *b : shown)
        texts.append(b->text());
    EXPECT_EQ(texts.join(" | ").toStdString(), "Restart App | Open System Settings | Cancel");
    EXPECT_EQ(box->defaultButton(), button(box, QStringLiteral("Restart App")));
    EXPECT_TRUE(box->isVisible());

    // A second request while it is open shows the same alert.
    service->showPermissionAlert();
    EXPECT_EQ(service->alert(), box);
    button(box, QStringLiteral("Cancel"))->click();
    // Waits for alert() to become null rather than checking it straight after the click.
    EXPECT_TRUE(waitUntil([&] { return service->alert() == nullptr; }));
}

TEST_F(PermissionServiceTest, AlertButtonsDoWhatTheySay)
{
    // Each row gives the button to click, the quit hook's answer, the pending flag expected
    // afterwards, how often System Settings should open, and the hooks expected in order. In the
    // first row the flag is stored before the new instance starts, so that instance reads pending
    // true.
    const struct {
        const char *button;
        bool quitAllowed;
        bool pendingAfter;
        int settingsOpened;
        QStringList events;
    } cases[] = {
        {"Restart App", true, true, 0, {"quit asked", "new instance (pending true)"}},
        // The quit rule refuses (an editor is open): nothing new starts.
        {"Restart App", false, true, 0, {"quit asked"}},
        {"Open System Settings", true, false, 1, {}},
        {"Cancel", true, false, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // Each row starts from empty settings, a zero count and a fresh service, so nothing
        // carries over between rows.
        QSettings().clear();
        access.settingsOpened = 0;
        events.clear();
        quitAllowed = c.quitAllowed;
        auto service = makeService();
        service->showPermissionAlert();
        QMessageBox *box = service->alert();
        ASSERT_TRUE(box);
        QPushButton *b = button(box, QString::fromLatin1(c.button));
        ASSERT_TRUE(b);
        b->click();
        EXPECT_TRUE(waitUntil([&] { return service->alert() == nullptr; }));
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(flag(PermissionService::pendingCheckKey), c.pendingAfter);
        // In no row does clicking a button set the has-requested flag.
        EXPECT_FALSE(flag(PermissionService::hasRequestedKey));
        EXPECT_EQ(access.settingsOpened, c.settingsOpened);
    }
}

TEST_F(PermissionServiceTest, EscapeClosesTheAlertLikeCancel)
{
    auto service = makeService();
    service->showPermissionAlert();
    QMessageBox *box = service->alert();
    ASSERT_TRUE(box);
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return service->alert() == nullptr; }));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(flag(PermissionService::pendingCheckKey));
}

TEST_F(PermissionServiceTest, OpenSettingsAndRestartOpensThenRestartsAfterADelay)
{
    auto service = makeService();
    // Settings open at once, but the restart waits for the 20 ms delay, so no hook has run yet
    // when the call returns.
    service->openSettingsAndRestart();
    EXPECT_EQ(access.settingsOpened, 1);
    EXPECT_TRUE(events.isEmpty());
    // Two events are expected: the quit request, then the new instance, because quitAllowed is
    // true.
    EXPECT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.first(), QStringLiteral("quit asked"));
}

TEST_F(PermissionServiceTest, PendingCheckClearsTheFlagAndReportsAccess)
{
    // Without the flag there is nothing pending to answer, so the result is false even with
    // access; a set flag without access also gives false; only a set flag with access gives true.
    const struct {
        bool flagSet;
        bool access;
        bool answer;
    } cases[] = {
        {false, true, false},
        {true, false, false},
        {true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flagSet << " access " << c.access);
        QSettings().clear();
        if (c.flagSet)
            QSettings().setValue(PermissionService::pendingCheckKey, true);
        access.access = c.access;
        auto service = makeService();
        EXPECT_EQ(service->checkPendingPermission(), c.answer);
        EXPECT_FALSE(flag(PermissionService::pendingCheckKey));
        // Absent stays absent: nothing is written when the flag was not set.
        EXPECT_EQ(QSettings().contains(PermissionService::pendingCheckKey), c.flagSet);
    }
}

// The restart's own process: run by the test below as a child with
// FRAMELARK_RESTART_MARK set, skipped otherwise.
TEST(PermissionRestartChild, AsksToQuitAndStartsTheNewInstanceAtExit)
{
    // In a normal run this variable is empty and the test skips; the parent sets it to the file
    // the new instance creates.
    const QString mark = qEnvironmentVariable("FRAMELARK_RESTART_MARK");
    if (mark.isEmpty())
        GTEST_SKIP() << "run by PermissionRestartTest";
    const bool quitAllowed = qEnvironmentVariableIntValue("FRAMELARK_RESTART_QUIT_ALLOWED") == 1;
    FakeScreenAccess access;
    SettingsWriter settings(QSettings().fileName(), QSettings().format());
    PermissionService service(access, settings);
    service.setRequestQuit([quitAllowed] { return quitAllowed; });
    // The new instance is a shell command that creates the mark file, so its existence shows that
    // the new instance ran.
    service.setStartNewInstance([mark] {
        PermissionService::startNewInstanceAtExit(
            QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("touch '%1'").arg(mark)});
    });
    service.restartApp();
    // Nothing may start while this instance still runs.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(mark));
}

TEST(PermissionRestartTest, NewInstanceStartsOnlyAfterAnAcceptedQuitEnds)
{
    for (const bool quitAllowed : {true, false}) {
        SCOPED_TRACE(quitAllowed ? "quit accepted" : "quit refused");
        // Each case gets its own mark file, so the refused run cannot see the file left by the
        // accepted one.
        const QString mark = testTempDir() + QStringLiteral("/new-instance-%1").arg(quitAllowed);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FRAMELARK_RESTART_MARK"), mark);
        env.insert(
            QStringLiteral("FRAMELARK_RESTART_QUIT_ALLOWED"), quitAllowed ? QStringLiteral("1") : QStringLiteral("0"));
        child.setProcessEnvironment(env);
        // Runs this test binary filtered to the child test, with the environment carrying the mark
        // path and the quit answer.
        child.start(
            QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PermissionRestartChild.*")});
        ASSERT_TRUE(child.waitForFinished(20000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        // With an accepted quit, the file appears only after the child has exited; with a refused
        // quit, it must still be absent 200 ms after the exit.
        if (quitAllowed)
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(mark); }));
        else {
            QTest::qWait(200);
            EXPECT_FALSE(QFile::exists(mark));
        }
    }
}
