/*
 * Tests OnboardingService's stored flags, its reset rule and the raw-value conversion of
 * OnboardingStep. The service reads and writes through a SettingsWriter over the same file that a
 * default QSettings uses. Tests therefore flush the writer before reading the file, or before
 * laying it out, with plain QSettings. The second constructor argument reports whether screen
 * access is present right now.
 */
#include "app/OnboardingService.h"

#include "platform/SettingsWriter.h"
#include "app/OnboardingStep.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// Clears the settings before and after each test; TearDown first flushes the writer so its pending
// writes land before the clear.
class OnboardingServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { QSettings().clear(); }
    void TearDown() override
    {
        EXPECT_TRUE(file.flush());
        QSettings().clear();
    }

    // The program's settings, over the test's own settings file.
    SettingsWriter file {QSettings().fileName(), QSettings().format()};
};

} // namespace

TEST_F(OnboardingServiceTest, flagsDefaultToFalseAndZeroAndWriteThrough)
{
    // Access is always present here, so the reset rule, which needs access to be gone, cannot
    // apply.
    OnboardingService service(file, [] { return true; });
    EXPECT_FALSE(service.hasShownOnboarding());
    EXPECT_FALSE(service.hasCompletedOnboarding());
    EXPECT_FALSE(service.skippedShortcuts());
    EXPECT_FALSE(service.hadPermissionOnShown());
    EXPECT_EQ(service.completedAtTimestamp(), 0.0);

    service.setHasShownOnboarding(true);
    // A fractional timestamp checks that the value comes back as the same double, both from the
    // service and from the file.
    service.setCompletedAtTimestamp(1765700000.25);
    EXPECT_TRUE(service.hasShownOnboarding());
    EXPECT_EQ(service.completedAtTimestamp(), 1765700000.25);
    ASSERT_TRUE(file.flush());
    EXPECT_TRUE(QSettings().value("onboarding.shown").toBool());
    EXPECT_EQ(QSettings().value("onboarding.completedAt").toDouble(), 1765700000.25);
}

TEST_F(OnboardingServiceTest, resetsOnlyWhenAccessWasPresentWhenShownAndIsGoneNow)
{
    struct Case {
        bool shown;
        bool hadPermission;
        bool accessNow;
        bool reset;
    };
    // Only the first case resets: the window was shown with access present, and access is gone
    // now. A reset clears all five values, so shown, hadPermission, completed and skippedShortcuts
    // read false and completedAt reads 0.
    const Case cases[] = {
        {true, true, false, true},
        {true, false, false, false},
        {true, true, true, false},
        {false, true, false, false},
        {false, false, false, false},
    };
    for (const auto &c : cases) {
        // What the last case stored is on disk before the file is laid out.
        ASSERT_TRUE(file.flush());
        QSettings settings;
        settings.clear();
        settings.setValue("onboarding.shown", c.shown);
        settings.setValue("onboarding.hadPermission", c.hadPermission);
        settings.setValue("onboarding.completed", true);
        settings.setValue("onboarding.skippedShortcuts", true);
        settings.setValue("onboarding.completedAt", 12.5);
        settings.sync();

        // The service is built after the sync, so it reads this case's values from the file.
        OnboardingService service(file, [&] { return c.accessNow; });
        const auto label = testing::Message() << c.shown << c.hadPermission << c.accessNow;
        EXPECT_EQ(service.hasShownOnboarding(), c.reset ? false : c.shown) << label;
        EXPECT_EQ(service.hadPermissionOnShown(), c.reset ? false : c.hadPermission) << label;
        EXPECT_EQ(service.hasCompletedOnboarding(), !c.reset) << label;
        EXPECT_EQ(service.skippedShortcuts(), !c.reset) << label;
        EXPECT_EQ(service.completedAtTimestamp(), c.reset ? 0.0 : 12.5) << label;
    }
}

TEST(OnboardingStep, buildsOnlyFromTheThreeRawValues)
{
    EXPECT_EQ(onboardingStepFromRaw(0), OnboardingStep::welcome);
    EXPECT_EQ(onboardingStepFromRaw(2), OnboardingStep::permission);
    // Raw values outside the known steps, above or below, yield nullopt instead of a step.
    EXPECT_EQ(onboardingStepFromRaw(3), std::nullopt);
    EXPECT_EQ(onboardingStepFromRaw(-1), std::nullopt);
    EXPECT_EQ(allOnboardingSteps.size(), 3u);
}
