#pragma once

namespace framelark {

class CaptureServiceProtocol;
class ExportServiceProtocol;
class PermissionServiceProtocol;
class ExportSettingsProtocol;
class FileExportServiceProtocol;
class ScrollCaptureServiceProtocol;

// The program's long-lived services behind their interfaces, for the parts
// that take them from here (the tray menu and the hot keys take the capture
// service). Made once by the application object before anything runs; never
// replaced.
class ServiceContainer
{
public:
    ServiceContainer(CaptureServiceProtocol &captureService, ExportServiceProtocol &exportService,
        PermissionServiceProtocol &permissionService, ExportSettingsProtocol &exportSettings,
        FileExportServiceProtocol &fileExportService, ScrollCaptureServiceProtocol &scrollCaptureService);

    // The one container; none before the application object made it.
    static ServiceContainer *shared();
    // The container, made from the shared services (in this order: capture,
    // export, permission, export settings, file export, scrolling capture)
    // when there is none.
    static ServiceContainer &makeShared();
    // The container for a part that cannot run without it.
    static ServiceContainer &required();

    CaptureServiceProtocol &captureService() const { return m_captureService; }
    ExportServiceProtocol &exportService() const { return m_exportService; }
    PermissionServiceProtocol &permissionService() const { return m_permissionService; }
    ExportSettingsProtocol &exportSettings() const { return m_exportSettings; }
    FileExportServiceProtocol &fileExportService() const { return m_fileExportService; }
    ScrollCaptureServiceProtocol &scrollCaptureService() const { return m_scrollCaptureService; }

private:
    CaptureServiceProtocol &m_captureService;
    ExportServiceProtocol &m_exportService;
    PermissionServiceProtocol &m_permissionService;
    ExportSettingsProtocol &m_exportSettings;
    FileExportServiceProtocol &m_fileExportService;
    ScrollCaptureServiceProtocol &m_scrollCaptureService;
};

} // namespace framelark
