/*
 * Drives the first-run window. It holds the current step, the request-in-progress flag and the
 * screen-access status, and turns button presses into calls on the permission service, the
 * onboarding service and the desktop's screen access. Steps advance from welcome to shortcuts to
 * permission, and the permission step is left out where screen access does not ask the user.
 * Finishing writes the completion flag and a timestamp, then emits completed().
 */
#include "app/OnboardingViewModel.h"

#include "app/OnboardingService.h"
#include "capture/PermissionService.h"
#include "capture/PermissionServiceProtocol.h"
#include "platform/ScreenAccess.h"

#include <QDateTime>

namespace framelark {

OnboardingViewModel::OnboardingViewModel(PermissionServiceProtocol &permissionService,
    OnboardingService &onboardingService, ScreenAccess &screenAccess, QObject *parent)
    : QObject(parent)
    , m_permissionService(permissionService)
    , m_onboardingService(onboardingService)
    , m_screenAccess(screenAccess)
{ }

int OnboardingViewModel::stepCount() const
{
    // allOnboardingSteps has three entries, so this gives 3 where the user is asked and 2 where
    // the permission step is dropped.
    return m_screenAccess.asksTheUser() ? int(allOnboardingSteps.size()) : int(allOnboardingSteps.size()) - 1;
}

void OnboardingViewModel::nextStep()
{
    switch (m_currentStep) {
    case OnboardingStep::welcome:
        setCurrentStep(OnboardingStep::shortcuts);
        break;
    case OnboardingStep::shortcuts:
        // This must agree with stepCount(). Where no permission step is counted, shortcuts is the
        // last step and finishes the first run.
        if (m_screenAccess.asksTheUser())
            setCurrentStep(OnboardingStep::permission);
        else
            completeOnboarding();
        break;
    case OnboardingStep::permission:
        completeOnboarding();
        break;
    }
}

void OnboardingViewModel::skipShortcuts()
{
    // The skip flag is recorded only when leaving the shortcuts step. From any other step this is
    // just nextStep().
    if (m_currentStep == OnboardingStep::shortcuts)
        m_onboardingService.setSkippedShortcuts(true);
    nextStep();
}

void OnboardingViewModel::completeOnboarding()
{
    m_onboardingService.setHasCompletedOnboarding(true);
    // The timestamp is in seconds with a fraction, so 1500 ms is stored as 1.5.
    m_onboardingService.setCompletedAtTimestamp(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);
    // The window whose button was pressed closes itself: closing whichever
    // window is active would close another of ours, or none at all when the
    // desktop gave the focus elsewhere.
    emit completed();
}

QCoro::Task<void> OnboardingViewModel::requestPermission()
{
    // isRequesting stays true across the await, which the permission step uses to disable its
    // grant button. The result maps only to granted or denied, never back to notDetermined.
    setRequesting(true);
    const bool granted = co_await m_permissionService.requestPermission();
    setPermissionStatus(granted ? ScreenCapturePermission::granted : ScreenCapturePermission::denied);
    setRequesting(false);
}

void OnboardingViewModel::syncPermissionStatus()
{
    // Reads the status the service already holds, without asking it to check again.
    setPermissionStatus(m_permissionService.status());
}

void OnboardingViewModel::refreshPermissionStatus()
{
    // The service checks anew first, so access changed outside the program shows up here.
    m_permissionService.refreshStatus();
    setPermissionStatus(m_permissionService.status());
}

void OnboardingViewModel::openSystemSettings()
{
    // The pending check is marked before the settings open, so it is recorded even if the program
    // is ended from there.
    m_permissionService.expectGrantAtNextLaunch();
    m_screenAccess.openSettings();
}

void OnboardingViewModel::openSettingsAndRestart()
{
    m_permissionService.expectGrantAtNextLaunch();
    m_permissionService.openSettingsAndRestart();
}

void OnboardingViewModel::setCurrentStep(OnboardingStep step)
{
    if (m_currentStep == step)
        return;
    m_currentStep = step;
    emit currentStepChanged(step);
}

void OnboardingViewModel::setRequesting(bool value)
{
    if (m_isRequesting == value)
        return;
    m_isRequesting = value;
    emit isRequestingChanged(value);
}

void OnboardingViewModel::setPermissionStatus(ScreenCapturePermission status)
{
    if (m_permissionStatus == status)
        return;
    m_permissionStatus = status;
    emit permissionStatusChanged(status);
}

} // namespace framelark
