#pragma once

#include <functional>

namespace framelark {

class SettingsWriter;

// The first-run flags, kept in the program's settings: a flag set reads
// back at once, and reaches the file off the main thread.
class OnboardingService
{
public:
    // Someone who had screen access when the first-run window was shown and
    // has lost it since gets the first run again: all flags are cleared.
    OnboardingService(SettingsWriter &settings, const std::function<bool()> &hasScreenAccess);

    bool hasShownOnboarding() const;
    void setHasShownOnboarding(bool value);
    bool hasCompletedOnboarding() const;
    void setHasCompletedOnboarding(bool value);
    bool skippedShortcuts() const;
    void setSkippedShortcuts(bool value);
    // Seconds since 1970-01-01 UTC.
    double completedAtTimestamp() const;
    void setCompletedAtTimestamp(double value);
    bool hadPermissionOnShown() const;
    void setHadPermissionOnShown(bool value);
    // The first-run window was shown, with or without screen access: both
    // flags in one write of the settings file.
    void markShown(bool hadPermission);

    void resetOnboarding();

private:
    SettingsWriter &m_settings;
};

} // namespace framelark
