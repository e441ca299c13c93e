/*
 * Reads and writes the first-run flags through the shared SettingsWriter, as StoredSetting entries
 * that each have a key and a default. Each getter and setter maps to exactly one entry. markShown
 * writes two entries together, and resetOnboarding puts all five back to their defaults.
 */
#include "app/OnboardingService.h"

#include "app/AppLogging.h"
#include "platform/StoredSetting.h"

namespace framelark {

namespace {

namespace stored {
// Until a value is stored, these defaults apply: false for the flags and 0.0 for the completion
// time.
const StoredSetting shown {"onboarding.shown", false};
const StoredSetting completed {"onboarding.completed", false};
const StoredSetting skippedShortcuts {"onboarding.skippedShortcuts", false};
const StoredSetting completedAt {"onboarding.completedAt", 0.0};
const StoredSetting hadPermission {"onboarding.hadPermission", false};
} // namespace stored

} // namespace

OnboardingService::OnboardingService(SettingsWriter &settings, const std::function<bool()> &hasScreenAccess)
    : m_settings(settings)
{
    // The check runs only for a first run that was shown with access. An empty hasScreenAccess
    // skips the check, and access that is still present keeps the flags.
    if (hasShownOnboarding() && hadPermissionOnShown() && hasScreenAccess && !hasScreenAccess())
        resetOnboarding();
}

bool OnboardingService::hasShownOnboarding() const
{
    return stored::shown.valueIn(m_settings, lcApp());
}

void OnboardingService::setHasShownOnboarding(bool value)
{
    stored::shown.storeIn(m_settings, value);
}

bool OnboardingService::hasCompletedOnboarding() const
{
    return stored::completed.valueIn(m_settings, lcApp());
}

void OnboardingService::setHasCompletedOnboarding(bool value)
{
    stored::completed.storeIn(m_settings, value);
}

bool OnboardingService::skippedShortcuts() const
{
    return stored::skippedShortcuts.valueIn(m_settings, lcApp());
}

void OnboardingService::setSkippedShortcuts(bool value)
{
    stored::skippedShortcuts.storeIn(m_settings, value);
}

double OnboardingService::completedAtTimestamp() const
{
    return stored::completedAt.valueIn(m_settings, lcApp());
}

void OnboardingService::setCompletedAtTimestamp(double value)
{
    stored::completedAt.storeIn(m_settings, value);
}

bool OnboardingService::hadPermissionOnShown() const
{
    return stored::hadPermission.valueIn(m_settings, lcApp());
}

void OnboardingService::setHadPermissionOnShown(bool value)
{
    stored::hadPermission.storeIn(m_settings, value);
}

void OnboardingService::markShown(bool hadPermission)
{
    // Both entries go in one write, unlike the setters, which each store one entry.
    m_settings.write({stored::shown.entry(true), stored::hadPermission.entry(hadPermission)});
}

void OnboardingService::resetOnboarding()
{
    // Five separate stores put each entry back to its default, so a later run reads the same as a
    // first run.
    setHasShownOnboarding(false);
    setHasCompletedOnboarding(false);
    setSkippedShortcuts(false);
    setHadPermissionOnShown(false);
    setCompletedAtTimestamp(0.0);
}

} // namespace framelark
