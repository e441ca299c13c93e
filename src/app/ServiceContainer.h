#pragma once

#include "capture/DetachedFlow.h"

#include <memory>

namespace framelark {

class AppState;
class CaptureManager;
class CaptureServiceProtocol;
class CaptureShortcuts;
class DesktopPlatform;
class ExportServiceProtocol;
class ExportSettingsProtocol;
class FileExportServiceProtocol;
class GlobalHotKeys;
class GlobalHotkeyService;
class OCRNotificationService;
class OCRResultAlertCoordinator;
class OCRServiceProtocol;
class OCRTextCapture;
class OnboardingService;
class PermissionService;
class PermissionServiceProtocol;
class PiiDetectionServiceProtocol;
class ScrollCaptureControlPanel;
class ScrollCaptureOverlayManager;
class ScrollCaptureService;
class ScrollCaptureServiceProtocol;
class UpdateService;

// The program's long-lived parts, made from the desktop platform chosen at
// the start and handed to each other here, each through its constructor:
// the one place that knows how the program is put together. The eight
// services behind their interfaces are made with the container; the parts
// whose first use does something of its own (holding the hot keys, reading
// the first-run flags) are made when first asked for. Everything goes with
// the container, the latest made first. Main thread only.
class ServiceContainer
{
public:
    explicit ServiceContainer(DesktopPlatform &platform);
    ~ServiceContainer();
    ServiceContainer(const ServiceContainer &) = delete;
    ServiceContainer &operator=(const ServiceContainer &) = delete;

    DesktopPlatform &platform() const { return m_platform; }

    CaptureServiceProtocol &captureService() const;
    ExportServiceProtocol &exportService() const { return m_exportService; }
    PermissionServiceProtocol &permissionService() const;
    ExportSettingsProtocol &exportSettings() const { return m_exportSettings; }
    FileExportServiceProtocol &fileExportService() const { return m_fileExportService; }
    ScrollCaptureServiceProtocol &scrollCaptureService() const;
    ScrollCaptureService &scrollCapture() const { return *m_scrollCapture; }
    // The Done / Cancel bar a scrolling capture shows.
    ScrollCaptureControlPanel &scrollControlPanel() const { return *m_scrollControlPanel; }
    OCRServiceProtocol &ocrService() const { return m_ocrService; }
    // The text capture's recogniser, result panel, clipboard and notices.
    OCRTextCapture &textCapture() const { return *m_textCapture; }
    PiiDetectionServiceProtocol &piiDetectionService() const { return m_piiDetectionService; }

    CaptureManager &captureManager() const { return *m_captureManager; }
    PermissionService &permission() const { return *m_permission; }
    UpdateService &updates() const { return *m_updates; }
    AppState &appState() const { return *m_appState; }
    // A flow nobody awaits (a hot key's, a menu entry's) ends here; its
    // failure is told in a desktop notification.
    const DetachedFlow &detachedFlows() const { return m_detachedFlows; }
    GlobalHotkeyService &hotKeys();
    OnboardingService &onboarding();

private:
    DesktopPlatform &m_platform;
    DetachedFlow m_detachedFlows;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<PermissionService> m_permission;
    std::unique_ptr<CaptureManager> m_captureManager;
    ExportServiceProtocol &m_exportService;
    ExportSettingsProtocol &m_exportSettings;
    FileExportServiceProtocol &m_fileExportService;
    OCRServiceProtocol &m_ocrService;
    PiiDetectionServiceProtocol &m_piiDetectionService;
    std::unique_ptr<ScrollCaptureOverlayManager> m_scrollOverlay;
    std::unique_ptr<ScrollCaptureControlPanel> m_scrollControlPanel;
    std::unique_ptr<ScrollCaptureService> m_scrollCapture;
    std::unique_ptr<OCRResultAlertCoordinator> m_textResults;
    std::unique_ptr<OCRNotificationService> m_textNotifications;
    std::unique_ptr<OCRTextCapture> m_textCapture;
    std::unique_ptr<OnboardingService> m_onboarding;
    std::unique_ptr<GlobalHotKeys> m_keys;
    std::unique_ptr<GlobalHotkeyService> m_hotKeys;
};

} // namespace framelark
