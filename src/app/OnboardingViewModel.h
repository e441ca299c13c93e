#pragma once

#include "app/OnboardingStep.h"
#include "capture/ScreenCapturePermission.h"

#include <QObject>

#include <qcorotask.h>

namespace framelark {

class OnboardingService;
class PermissionServiceProtocol;
class ScreenAccess;

// The state behind the first-run window: which step is on screen, whether an
// access request runs, and what the permission step shows. Signals fire only
// on real changes.
class OnboardingViewModel : public QObject
{
    Q_OBJECT
public:
    OnboardingViewModel(PermissionServiceProtocol &permissionService, OnboardingService &onboardingService,
        ScreenAccess &screenAccess, QObject *parent = nullptr);

    OnboardingStep currentStep() const { return m_currentStep; }
    bool isRequesting() const { return m_isRequesting; }
    ScreenCapturePermission permissionStatus() const { return m_permissionStatus; }

    // The steps this desktop shows: the permission step only where the user
    // grants the access (an X server gives it to every program).
    int stepCount() const;
    // Welcome, then shortcuts, then permission; from the last step it
    // completes the first run instead.
    void nextStep();
    void skipShortcuts();
    // Records the completion; the first-run window closes on completed().
    void completeOnboarding();
    QCoro::Task<void> requestPermission();
    void syncPermissionStatus();
    void refreshPermissionStatus();
    // Marks a pending access check for the next launch and opens the
    // desktop's settings where access is granted.
    void openSystemSettings();
    // Marks a pending access check and has the permission service open the
    // desktop's settings and start the program anew.
    void openSettingsAndRestart();

signals:
    void currentStepChanged(framelark::OnboardingStep step);
    void isRequestingChanged(bool requesting);
    void permissionStatusChanged(framelark::ScreenCapturePermission status);
    void completed();

private:
    void setCurrentStep(OnboardingStep step);
    void setRequesting(bool value);
    void setPermissionStatus(ScreenCapturePermission status);

    PermissionServiceProtocol &m_permissionService;
    OnboardingService &m_onboardingService;
    ScreenAccess &m_screenAccess;
    OnboardingStep m_currentStep = OnboardingStep::welcome;
    bool m_isRequesting = false;
    ScreenCapturePermission m_permissionStatus = ScreenCapturePermission::notDetermined;
};

} // namespace framelark
