/*
 * Tests AppDelegate with every dependency replaced by a lambda in the Fixture that appends a word
 * to events or reads a flag, so each test checks which steps ran and in what order. The onboarding
 * flags go through a SettingsWriter over the test's QSettings file, which is cleared before and
 * after each fixture, and stored() flushes the writer before reading the file back. Cases cover
 * the launch order and the first-run window, the flags across later launches, quitting with the
 * editor or history panel open, the session's end, and the activation policy as windows appear.
 */
#include "app/AppDelegate.h"

#include "fakes/FakeUpdater.h"
#include "app/OnboardingService.h"
#include "app/UpdateService.h"
#include "platform/SettingsWriter.h"
#include "support/TestSupport.h"

#include <QSettings>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace framelark;
using framelark::test::FakeUpdater;
using Policy = AppDelegate::ActivationPolicy;

namespace {

// A fixed clock, so onboarding.completedAt can be compared exactly.
constexpr double launchTime = 1765700000.5;

// Each Fixture starts from empty settings; the table tests build one per case so no flags carry
// over between cases.
struct Fixture {
    // Declared before delegate, so the update service the delegate is given outlives it, since
    // members are destroyed in reverse order.
    UpdateService updates {std::make_unique<FakeUpdater>()};
    QStringList events;
    bool access = true;
    bool pendingCheck = false;
    bool editorVisible = false;
    bool historyVisible = false;
    // Whether the first-run window gets on the screen at once; otherwise the
    // test calls windowShown when it does.
    bool windowReachesScreen = true;
    std::function<void()> windowShown;
    // What the editor is told to call once the user has answered.
    std::function<void(bool)> editorAnswer;
    // The program's settings, over the test's own settings file.
    SettingsWriter flags {QSettings().fileName(), QSettings().format()};
    // Made lazily by d.onboarding, logging "onboarding flags" the first time, so the event list
    // shows when the delegate first needs it.
    std::unique_ptr<OnboardingService> onboarding;
    std::unique_ptr<AppDelegate> delegate;

    Fixture()
    {
        // Cleared before the writer or the delegate reads anything.
        QSettings().clear();
        AppDelegate::Dependencies d;
        d.installCaptureHandOver = [this] { events << "hand-over"; };
        d.registerHotKeys = [this] { events << "hot keys"; };
        d.cleanupExpiredHistory = [this] { events << "history cleanup"; };
        d.startPermissionService = [this] { events << "permission service"; };
        d.checkPendingPermission = [this] {
            events << "pending check";
            // A pending check grants only once and only with access; it is reset so a second call
            // returns false, and tests can assert it was used up.
            const bool granted = pendingCheck && access;
            pendingCheck = false;
            return granted;
        };
        d.onboarding = [this]() -> OnboardingService & {
            if (!onboarding) {
                events << "onboarding flags";
                onboarding = std::make_unique<OnboardingService>(flags, [this] { return access; });
            }
            return *onboarding;
        };
        d.hasScreenAccess = [this] { return access; };
        d.openOnboardingWindow = [this](std::function<void()> shown) {
            events << "onboarding window";
            windowShown = std::move(shown);
            // Calling shown at once stands for a window that reaches the screen; otherwise the
            // test keeps it and calls it later.
            if (windowReachesScreen)
                windowShown();
        };
        d.isEditorVisible = [this] { return editorVisible; };
        d.requestEditorClose = [this](std::function<void(bool)> answered) {
            events << "editor close request";
            editorAnswer = std::move(answered);
        };
        d.isHistoryPanelVisible = [this] { return historyVisible; };
        d.closeHistoryPanel = [this] { events << "history panel closed"; };
        d.terminate = [this] { events << "terminate"; };
        d.currentTime = [] { return launchTime; };
        delegate = std::make_unique<AppDelegate>(updates, d);
    }
    ~Fixture()
    {
        // Flushed first so writes still queued off the main thread land before the file is
        // cleared, not in the next fixture's settings.
        EXPECT_TRUE(flags.flush());
        QSettings().clear();
    }

    // The file as it is once what was stored is on disk.
    QVariant stored(const QString &key, const QVariant &none = {})
    {
        EXPECT_TRUE(flags.flush());
        return QSettings().value(key, none);
    }

    // The launch sequence to its end, the event loop's turn included.
    void launch()
    {
        delegate->applicationDidFinishLaunching();
        // hasFinishedLaunching only turns true after the deferred steps run on a later turn of the
        // event loop, hence the wait.
        ASSERT_TRUE(test::waitUntil([&] { return delegate->hasFinishedLaunching(); }));
    }
};

// Writes the flags straight into the file before the fixture launches, standing for an earlier
// run.
void storeFlags(bool shown, bool hadPermission)
{
    QSettings settings;
    settings.setValue("onboarding.shown", shown);
    settings.setValue("onboarding.hadPermission", hadPermission);
    settings.sync();
}

} // namespace

// The hot keys are held when the launch returns; what can wait comes on the
// event loop's next turn, after a key pressed meanwhile.
TEST(AppDelegate, aFirstLaunchRunsEveryStepInOrderAndOpensTheFirstRun)
{
    Fixture f;
    f.access = false;
    f.delegate->applicationDidFinishLaunching();
    // Only hand-over and hot keys run before applicationDidFinishLaunching returns.
    EXPECT_EQ(f.events, QStringList({"hand-over", "hot keys"}));
    ASSERT_TRUE(test::waitUntil([&] { return f.delegate->hasFinishedLaunching(); }));
    EXPECT_EQ(f.events,
        QStringList({"hand-over", "hot keys", "history cleanup", "permission service", "pending check",
            "onboarding flags", "onboarding window"}));
    EXPECT_TRUE(f.stored("onboarding.shown").toBool());
    // Access was false at launch, so hadPermission is stored false.
    EXPECT_FALSE(f.stored("onboarding.hadPermission").toBool());
    EXPECT_FALSE(f.stored("onboarding.completed").toBool());
}

TEST(AppDelegate, laterLaunchesFollowTheOnboardingFlagsAndThePendingCheck)
{
    struct Case {
        const char *name;
        bool shown;
        bool hadPermission;
        bool pendingCheck;
        bool access;
        bool opensWindow;
        bool completed;
        bool shownAfter;
        bool hadPermissionAfter;
    };
    // After the name: stored shown and hadPermission, a pending grant, current access, then the
    // expected window, completed, shown and hadPermission after launch. For example "restarted
    // after a grant": the pending check returns true, onboarding completes at launchTime with no
    // window, and shown stays false.
    const QList<Case> cases = {
        {"first run seen before", true, false, false, true, false, false, true, false},
        {"restarted after a grant", false, false, true, true, false, true, false, false},
        {"restarted without access, never shown", false, false, true, false, true, false, true, false},
        {"restarted without access, shown before", true, false, true, false, false, false, true, false},
        {"access lost since the first run", true, true, false, false, true, false, true, false},
        {"first run with access", false, false, false, true, true, false, true, true},
    };
    for (const auto &c : cases) {
        Fixture f;
        storeFlags(c.shown, c.hadPermission);
        f.pendingCheck = c.pendingCheck;
        f.access = c.access;
        f.launch();
        EXPECT_EQ(f.events.contains("onboarding window"), c.opensWindow) << c.name;
        EXPECT_EQ(f.stored("onboarding.completed", false).toBool(), c.completed) << c.name;
        // completedAt is written only together with completed, and equals the fixed clock.
        EXPECT_EQ(f.stored("onboarding.completedAt", 0.0).toDouble(), c.completed ? launchTime : 0.0) << c.name;
        EXPECT_EQ(f.stored("onboarding.shown", false).toBool(), c.shownAfter) << c.name;
        EXPECT_EQ(f.stored("onboarding.hadPermission", false).toBool(), c.hadPermissionAfter) << c.name;
        // Every launch runs the pending check, which clears the flag.
        EXPECT_FALSE(f.pendingCheck) << c.name;
    }
}

TEST(AppDelegate, theFirstRunCountsAsShownOnlyOnceItsWindowIsOnTheScreen)
{
    Fixture f;
    f.windowReachesScreen = false;
    f.access = false;
    f.launch();
    ASSERT_TRUE(f.events.contains("onboarding window"));
    // Nothing counts as shown while the window has not reached the screen.
    EXPECT_FALSE(f.stored("onboarding.shown", false).toBool());

    // Access granted meanwhile: the flag records access as the window shows.
    f.access = true;
    f.windowShown();
    EXPECT_TRUE(f.stored("onboarding.shown").toBool());
    EXPECT_TRUE(f.stored("onboarding.hadPermission").toBool());

    // Shown again later (the flags stand), nothing is rewritten.
    f.access = false;
    // hadPermission stays true although access is now false, because the flags are already set.
    f.delegate->showOnboarding();
    EXPECT_TRUE(f.stored("onboarding.hadPermission").toBool());
}

TEST(AppDelegate, quitClosesTheEditorOrTheHistoryPanelFirstAndCancels)
{
    struct Case {
        bool editor;
        bool history;
        AppDelegate::TerminateReply reply;
        QStringList events;
    };
    using Reply = AppDelegate::TerminateReply;
    const QList<Case> cases = {
        {false, false, Reply::terminateNow, {"terminate"}},
        {true, false, Reply::terminateCancel, {"editor close request"}},
        {false, true, Reply::terminateCancel, {"history panel closed"}},
        {true, true, Reply::terminateCancel, {"editor close request", "history panel closed"}},
    };
    for (const auto &c : cases) {
        Fixture f;
        f.editorVisible = c.editor;
        f.historyVisible = c.history;
        // requestQuit returns true only when it can terminate at once; with a window open it asks
        // that window to close and cancels.
        EXPECT_EQ(f.delegate->requestQuit(), c.reply == Reply::terminateNow);
        EXPECT_EQ(f.events, c.events) << c.editor << c.history;

        // The windows are closed now; the next quit goes ahead.
        f.events.clear();
        f.editorVisible = f.historyVisible = false;
        EXPECT_EQ(f.delegate->applicationShouldTerminate(), Reply::terminateNow);
        // Closing the last window does not quit the program.
        EXPECT_FALSE(f.delegate->applicationShouldTerminateAfterLastWindowClosed());
    }
}

// Quit with the editor open waits for the editor: once it has gone (the user
// answered its question) the program quits; kept open, nothing more happens.
TEST(AppDelegate, quitGoesOnOnceTheEditorHasClosed)
{
    for (const bool closed : {true, false}) {
        Fixture f;
        f.editorVisible = true;
        EXPECT_FALSE(f.delegate->requestQuit());
        ASSERT_TRUE(f.editorAnswer);
        f.editorVisible = !closed;
        f.editorAnswer(closed);
        // Two turns of the event loop let a quit deferred after the editor's answer run before the
        // events are checked.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const QStringList expected = closed ? QStringList {"editor close request", "terminate"}
                                            : QStringList {"editor close request"};
        EXPECT_EQ(f.events, expected) << closed;
    }
}

TEST(AppDelegate, theEndOfTheSessionQuitsWithoutAskingAnything)
{
    Fixture f;
    f.editorVisible = true;
    f.historyVisible = true;
    // terminateForSession skips the editor and history checks even with both open.
    f.delegate->terminateForSession();
    EXPECT_EQ(f.events, QStringList({"terminate"}));

    // Qt's own quit during the session's end goes the same way.
    f.events.clear();
    QEvent quit(QEvent::Quit);
    // A Quit event sent to the application during the session's end is handled the same way.
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_EQ(f.events, QStringList({"terminate"}));
}

// A logout the user cancelled leaves the program as it was: Quit from the
// tray still closes the editor first; a later real logout still ends it.
TEST(AppDelegate, aCancelledLogoutLeavesQuitToItsRule)
{
    Fixture f;
    f.editorVisible = true;
    f.delegate->sessionEndRequested();
    // A session end request alone does not change quitting: the editor is still asked first.
    EXPECT_FALSE(f.delegate->requestQuit());
    EXPECT_EQ(f.events, QStringList({"editor close request"}));

    f.events.clear();
    f.delegate->sessionEndRequested();
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    // With a session end requested again, a Quit event terminates without asking.
    EXPECT_EQ(f.events, QStringList({"terminate"}));
}

TEST(AppDelegate, ordinaryWindowsComeToTheFrontAndPanelsNeverCount)
{
    Fixture f;
    f.delegate->setupWindowObservers();
    QSignalSpy changes(f.delegate.get(), &AppDelegate::activationPolicyChanged);

    // A frameless always-on-top tool window, as the thumbnails use, must not make the program
    // regular.
    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel.resize(200, 100);
    panel.show();
    panel.activateWindow();
    // A 200 ms wait whose condition never holds, giving the panel time to show before the policy
    // is checked.
    test::waitUntil([] { return false; }, 200);
    f.delegate->updateActivationPolicy();
    EXPECT_EQ(f.delegate->activationPolicy(), Policy::accessory);
    // No signal is emitted while the policy stays the same.
    EXPECT_EQ(changes.count(), 0);

    QWidget preferences;
    preferences.resize(300, 200);
    preferences.show();
    // An ordinary window switches the policy to regular through the observers, without a manual
    // update.
    ASSERT_TRUE(test::waitUntil([&] { return f.delegate->activationPolicy() == Policy::regular; }, 3000));
    ASSERT_TRUE(test::waitUntil([&] { return preferences.isActiveWindow(); }, 3000));
    EXPECT_EQ(changes.count(), 1);
    f.delegate->updateActivationPolicy();
    // An update with nothing changed emits nothing.
    EXPECT_EQ(changes.count(), 1);

    preferences.close();
    ASSERT_TRUE(test::waitUntil([&] { return f.delegate->activationPolicy() == Policy::accessory; }, 3000));
    // Closing the only ordinary window brings the policy back to accessory, the second change.
    EXPECT_EQ(changes.count(), 2);
}
