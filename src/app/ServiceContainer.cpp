#include "app/ServiceContainer.h"

#include "app/AppState.h"
#include "app/GlobalHotkeyService.h"
#include "app/OnboardingService.h"
#include "app/UpdateService.h"
#include "capture/CaptureManager.h"
#include "capture/PermissionService.h"
#include "ocr/OCRService.h"
#include "ocr/PiiDetectionService.h"
#include "platform/DesktopPlatform.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Notifications.h"
#include "platform/UnavailableUpdater.h"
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
    , m_scrollCaptureService(ScrollCaptureService::shared())
    , m_ocrService(OCRService::shared())
    , m_piiDetectionService(PiiDetectionService::shared())
{ }

ServiceContainer::~ServiceContainer() = default;

CaptureServiceProtocol &ServiceContainer::captureService() const
{
    return *m_captureManager;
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
