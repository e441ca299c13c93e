#include "app/ServiceContainer.h"

#include "app/AppState.h"
#include "app/GlobalHotkeyService.h"
#include "app/OnboardingService.h"
#include "app/UpdateService.h"
#include "capture/CaptureManager.h"
#include "capture/PermissionService.h"
#include "ocr/OCRNotificationService.h"
#include "ocr/OCRResultAlertCoordinator.h"
#include "ocr/OCRService.h"
#include "ocr/OCRSettings.h"
#include "ocr/OCRTextCapture.h"
#include "ocr/PiiDetectionService.h"
#include "platform/DesktopPlatform.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Clipboard.h"
#include "platform/Notifications.h"
#include "platform/UnavailableUpdater.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureOverlayManager.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/CaptureShortcuts.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"

namespace framelark {

ServiceContainer::ServiceContainer(DesktopPlatform &platform)
    : m_platform(platform)
    , m_detachedFlows(
          [&platform](const QString &summary, const QString &body) { platform.notifications().post(summary, body); })
    , m_updates(std::make_unique<UpdateService>(std::make_unique<UnavailableUpdater>()))
    , m_appState(std::make_unique<AppState>())
    , m_permission(std::make_unique<PermissionService>(platform.screenAccess()))
    , m_captureManager(std::make_unique<CaptureManager>(CaptureManager::desktopDependencies(platform, *m_permission)))
    , m_exportService(ExportManager::shared())
    , m_exportSettings(ExportSettings::shared())
    , m_fileExportService(FileExportService::shared())
    , m_ocrService(OCRService::shared())
    , m_piiDetectionService(PiiDetectionService::shared())
    , m_scrollOverlay(std::make_unique<ScrollCaptureOverlayManager>(platform.screens(), platform.compositor()))
    , m_scrollControlPanel(std::make_unique<ScrollCaptureControlPanel>(
          platform.screens(), platform.compositor(), [&platform] { return platform.makeGlobalHotKeys(); }))
    , m_scrollCapture(std::make_unique<ScrollCaptureService>(
          ScrollCaptureService::desktopDependencies(platform, *m_scrollOverlay, *m_scrollControlPanel)))
    , m_textResults(std::make_unique<OCRResultAlertCoordinator>(platform.clipboard()))
    , m_textNotifications(std::make_unique<OCRNotificationService>(platform.notifications()))
    , m_textCapture(std::make_unique<OCRTextCapture>(
          m_ocrService, OCRSettings::shared(), platform.clipboard(), *m_textResults, *m_textNotifications))
{ }

ServiceContainer::~ServiceContainer() = default;

CaptureServiceProtocol &ServiceContainer::captureService() const
{
    return *m_captureManager;
}

ScrollCaptureServiceProtocol &ServiceContainer::scrollCaptureService() const
{
    return *m_scrollCapture;
}

PermissionServiceProtocol &ServiceContainer::permissionService() const
{
    return *m_permission;
}

GlobalHotkeyService &ServiceContainer::hotKeys()
{
    if (!m_hotKeys) {
        m_keys = m_platform.makeGlobalHotKeys();
        PermissionService &permission = *m_permission;
        m_hotKeys = std::make_unique<GlobalHotkeyService>(*m_keys, *m_captureManager,
            GlobalHotkeyService::Permission {[&permission] { return permission.hasScreenAccess(); },
                [&permission] { permission.showPermissionAlert(); }},
            CaptureShortcuts::shared(), m_platform.notifications());
    }
    return *m_hotKeys;
}

OnboardingService &ServiceContainer::onboarding()
{
    // Its first reading may clear the flags: access lost since the first run.
    if (!m_onboarding) {
        PermissionService &permission = *m_permission;
        m_onboarding = std::make_unique<OnboardingService>([&permission] { return permission.hasScreenAccess(); });
    }
    return *m_onboarding;
}

} // namespace framelark
