#include "app/OnboardingService.h"

#include <QSettings>

namespace framelark {

namespace {

const QString keyShown = QStringLiteral("onboarding.shown");
const QString keyCompleted = QStringLiteral("onboarding.completed");
const QString keySkippedShortcuts = QStringLiteral("onboarding.skippedShortcuts");
const QString keyCompletedAt = QStringLiteral("onboarding.completedAt");
const QString keyHadPermission = QStringLiteral("onboarding.hadPermission");

bool readBool(const QString &key)
{
    return QSettings().value(key, false).toBool();
}

void write(const QString &key, const QVariant &value)
{
    QSettings().setValue(key, value);
}

} // namespace

OnboardingService::OnboardingService(const std::function<bool()> &hasScreenAccess)
{
    if (hasShownOnboarding() && hadPermissionOnShown() && hasScreenAccess && !hasScreenAccess())
        resetOnboarding();
}

bool OnboardingService::hasShownOnboarding() const
{
    return readBool(keyShown);
}

void OnboardingService::setHasShownOnboarding(bool value)
{
    write(keyShown, value);
}

bool OnboardingService::hasCompletedOnboarding() const
{
    return readBool(keyCompleted);
}

void OnboardingService::setHasCompletedOnboarding(bool value)
{
    write(keyCompleted, value);
}

bool OnboardingService::skippedShortcuts() const
{
    return readBool(keySkippedShortcuts);
}

void OnboardingService::setSkippedShortcuts(bool value)
{
    write(keySkippedShortcuts, value);
}

double OnboardingService::completedAtTimestamp() const
{
    return QSettings().value(keyCompletedAt, 0.0).toDouble();
}

void OnboardingService::setCompletedAtTimestamp(double value)
{
    write(keyCompletedAt, value);
}

bool OnboardingService::hadPermissionOnShown() const
{
    return readBool(keyHadPermission);
}

void OnboardingService::setHadPermissionOnShown(bool value)
{
    write(keyHadPermission, value);
}

void OnboardingService::markShown(bool hadPermission)
{
    QSettings settings;
    settings.setValue(keyShown, true);
    settings.setValue(keyHadPermission, hadPermission);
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
