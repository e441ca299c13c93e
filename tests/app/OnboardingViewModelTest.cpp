/*
 * Tests OnboardingViewModel's walk through the steps, its completion, its skipping and its
 * permission state, with FakeScreenAccess in place of the desktop's screen access. The Fixture
 * wires that access into a PermissionService and an OnboardingService that share one
 * SettingsWriter, then builds the view model over all three. Its destructor flushes the writer and
 * then clears the settings file, so no values carry over to the next test.
 */
#include "app/OnboardingViewModel.h"
#include "app/AppState.h"
#include "app/OnboardingService.h"

#include "capture/PermissionService.h"
#include "fakes/FakeScreenAccess.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

struct Fixture {
    Fixture() { QSettings().clear(); }
    ~Fixture()
    {
        EXPECT_TRUE(settings.flush());
        QSettings().clear();
    }

    FakeScreenAccess access;
    SettingsWriter settings {QSettings().fileName(), QSettings().format()};
    PermissionService permission {access, settings};
    // The callback reads access each time it is called, so later changes to the fake's access
    // reach the service.
    OnboardingService onboarding {settings, [this] { return access.hasAccess(); }};
    OnboardingViewModel model {permission, onboarding, access};
};

} // namespace

TEST(OnboardingViewModel, walksTheStepsAndCompletesFromTheLastOne)
{
    Fixture f;
    QSignalSpy steps(&f.model, &OnboardingViewModel::currentStepChanged);
    EXPECT_EQ(f.model.currentStep(), OnboardingStep::welcome);
    // Each nextStep moves one step: welcome, shortcuts, then permission, with one
    // currentStepChanged signal each.
    f.model.nextStep();
    EXPECT_EQ(f.model.currentStep(), OnboardingStep::shortcuts);
    f.model.nextStep();
    EXPECT_EQ(f.model.currentStep(), OnboardingStep::permission);
    EXPECT_FALSE(f.onboarding.hasCompletedOnboarding());

    // Another window of the program has the focus: completing leaves it
    // open and tells the first-run window to close.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return other.isActiveWindow(); }));
    QSignalSpy completed(&f.model, &OnboardingViewModel::completed);
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    // nextStep on the last step keeps the step and emits no further step change, so the count
    // stays 2. It records completion with the current time in seconds since the epoch, checked
    // within five seconds of before.
    f.model.nextStep();
    EXPECT_EQ(f.model.currentStep(), OnboardingStep::permission);
    EXPECT_EQ(steps.count(), 2);
    EXPECT_TRUE(f.onboarding.hasCompletedOnboarding());
    EXPECT_GE(f.onboarding.completedAtTimestamp(), before);
    EXPECT_LT(f.onboarding.completedAtTimestamp(), before + 5);
    EXPECT_EQ(completed.count(), 1);
    // Completing must not close or hide a window other than the first-run window.
    EXPECT_TRUE(other.isVisible());
}

// Where every program may read the screen (X11) there is no access to grant:
// the shortcuts step is the last one, and it completes the first run.
TEST(OnboardingViewModel, withoutAnAccessToGrantTheShortcutsStepIsTheLast)
{
    Fixture f;
    // When the fake neither asks nor lacks access, there are two steps and the second nextStep
    // completes from the shortcuts step.
    f.access.asks = false;
    f.access.access = true;
    EXPECT_EQ(f.model.stepCount(), 2);
    QSignalSpy completed(&f.model, &OnboardingViewModel::completed);
    f.model.nextStep();
    f.model.nextStep();
    EXPECT_EQ(f.model.currentStep(), OnboardingStep::shortcuts);
    EXPECT_TRUE(f.onboarding.hasCompletedOnboarding());
    EXPECT_EQ(completed.count(), 1);

    // A fresh Fixture with the fake's defaults asks for access and so has three steps.
    Fixture asking;
    EXPECT_EQ(asking.model.stepCount(), 3);
}

TEST(OnboardingViewModel, skippingIsRecordedOnlyOnTheShortcutsStep)
{
    Fixture f;
    // Skipping on the welcome step only advances; only a skip made on the shortcuts step is
    // recorded.
    f.model.skipShortcuts();
    EXPECT_EQ(f.model.currentStep(), OnboardingStep::shortcuts);
    EXPECT_FALSE(f.onboarding.skippedShortcuts());
    f.model.skipShortcuts();
    EXPECT_EQ(f.model.currentStep(), OnboardingStep::permission);
    EXPECT_TRUE(f.onboarding.skippedShortcuts());
}

TEST(OnboardingViewModel, thePermissionStepFollowsRequestsAndRefreshes)
{
    Fixture f;
    QSignalSpy requesting(&f.model, &OnboardingViewModel::isRequestingChanged);
    // runTask drives the request to its end. The fake denies it, and isRequesting toggles true
    // then false, which gives two signals.
    test::runTask(f.model.requestPermission());
    EXPECT_EQ(f.model.permissionStatus(), ScreenCapturePermission::denied);
    EXPECT_EQ(requesting.count(), 2);
    EXPECT_FALSE(f.model.isRequesting());
    EXPECT_EQ(f.access.requests, 1);

    // After a denial, a refresh without access reads notDetermined; once access is present it
    // reads granted, and a sync keeps that.
    f.model.refreshPermissionStatus();
    EXPECT_EQ(f.model.permissionStatus(), ScreenCapturePermission::notDetermined);

    f.access.access = true;
    f.model.refreshPermissionStatus();
    EXPECT_EQ(f.model.permissionStatus(), ScreenCapturePermission::granted);
    f.model.syncPermissionStatus();
    EXPECT_EQ(f.model.permissionStatus(), ScreenCapturePermission::granted);
}

TEST(OnboardingViewModel, openingTheSettingsLeavesACheckForTheNextLaunch)
{
    Fixture f;
    // Opening the settings is counted by the fake and stores the pending-check key. With access
    // still missing, checkPendingPermission returns false and clears the key.
    f.model.openSystemSettings();
    EXPECT_EQ(f.access.settingsOpened, 1);
    ASSERT_TRUE(f.settings.flush());
    EXPECT_TRUE(QSettings().value(PermissionService::pendingCheckKey).toBool());
    EXPECT_TRUE(f.permission.checkPendingPermission() == false);
    ASSERT_TRUE(f.settings.flush());
    EXPECT_FALSE(QSettings().value(PermissionService::pendingCheckKey).toBool());
}

TEST(AppState, signalsOnlyARealChange)
{
    AppState state;
    ASSERT_FALSE(state.isCapturing());
    QSignalSpy changes(&state, &AppState::isCapturingChanged);
    // Repeating a value emits nothing: four calls give two signals, carrying true and then false.
    state.setCapturing(true);
    state.setCapturing(true);
    state.setCapturing(false);
    state.setCapturing(false);
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes[0][0].toBool());
    EXPECT_FALSE(changes[1][0].toBool());
}
