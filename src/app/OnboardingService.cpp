#include "app/OnboardingService.h"

#include "app/AppLogging.h"
#include "platform/StoredSetting.h"

#include <QSettings>

namespace framelark {

namespace {

namespace stored {
const StoredSetting shown {"onboarding.shown", false};
const StoredSetting completed {"onboarding.completed", false};
const StoredSetting skippedShortcuts {"onboarding.skippedShortcuts", false};
const StoredSetting completedAt {"onboarding.completedAt", 0.0};
const StoredSetting hadPermission {"onboarding.hadPermission", false};
} // namespace stored

} // namespace

OnboardingService::OnboardingService(const std::function<bool()> &hasScreenAccess)
{
    if (hasShownOnboarding() && hadPermissionOnShown() && hasScreenAccess && !hasScreenAccess())
        resetOnboarding();
}

bool OnboardingService::hasShownOnboarding() const
{
    return stored::shown.applicationValue(lcApp());
}

void OnboardingService::setHasShownOnboarding(bool value)
{
    stored::shown.storeInApplication(value);
}

bool OnboardingService::hasCompletedOnboarding() const
{
    return stored::completed.applicationValue(lcApp());
}

void OnboardingService::setHasCompletedOnboarding(bool value)
{
    stored::completed.storeInApplication(value);
}

bool OnboardingService::skippedShortcuts() const
{
    return stored::skippedShortcuts.applicationValue(lcApp());
}

void OnboardingService::setSkippedShortcuts(bool value)
{
    stored::skippedShortcuts.storeInApplication(value);
}

double OnboardingService::completedAtTimestamp() const
{
    return stored::completedAt.applicationValue(lcApp());
}

void OnboardingService::setCompletedAtTimestamp(double value)
{
    stored::completedAt.storeInApplication(value);
}

bool OnboardingService::hadPermissionOnShown() const
{
    return stored::hadPermission.applicationValue(lcApp());
}

void OnboardingService::setHadPermissionOnShown(bool value)
{
    stored::hadPermission.storeInApplication(value);
}

void OnboardingService::markShown(bool hadPermission)
{
    QSettings store;
    stored::shown.writeTo(store, true);
    stored::hadPermission.writeTo(store, hadPermission);
}

void OnboardingService::resetOnboarding()
{
    setHasShownOnboarding(false);
    setHasCompletedOnboarding(false);
    setSkippedShortcuts(false);
    setHadPermissionOnShown(false);
    setCompletedAtTimestamp(0.0);
}

} // namespace framelark
