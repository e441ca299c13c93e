#pragma once

namespace framelark {

class CaptureServiceProtocol;
class ExportServiceProtocol;
class PermissionServiceProtocol;
class ExportSettingsProtocol;
class FileExportServiceProtocol;
class ScrollCaptureServiceProtocol;
class OCRServiceProtocol;
class PiiDetectionServiceProtocol;

// The program's long-lived services behind their interfaces, for the parts
// that take them from here (the tray menu and the hot keys take the capture
// service, the editor's redaction the personal-data detection). Made once by
// the application object before anything runs; never replaced.
class ServiceContainer
{
public:
    ServiceContainer(CaptureServiceProtocol &captureService, ExportServiceProtocol &exportService,
        PermissionServiceProtocol &permissionService, ExportSettingsProtocol &exportSettings,
        FileExportServiceProtocol &fileExportService, ScrollCaptureServiceProtocol &scrollCaptureService,
        OCRServiceProtocol &ocrService, PiiDetectionServiceProtocol &piiDetectionService);

    // The one container; none before the application object made it.
    static ServiceContainer *shared();
    // The container, made from the shared services (in this order: capture,
    // export, permission, export settings, file export, scrolling capture,
    // text recognition, personal-data detection) when there is none.
    static ServiceContainer &makeShared();
    // The container for a part that cannot run without it.
    static ServiceContainer &required();

    CaptureServiceProtocol &captureService() const { return m_captureService; }
    ExportServiceProtocol &exportService() const { return m_exportService; }
    PermissionServiceProtocol &permissionService() const { return m_permissionService; }
    ExportSettingsProtocol &exportSettings() const { return m_exportSettings; }
    FileExportServiceProtocol &fileExportService() const { return m_fileExportService; }
    ScrollCaptureServiceProtocol &scrollCaptureService() const { return m_scrollCaptureService; }
    OCRServiceProtocol &ocrService() const { return m_ocrService; }
    PiiDetectionServiceProtocol &piiDetectionService() const { return m_piiDetectionService; }

private:
    CaptureServiceProtocol &m_captureService;
    ExportServiceProtocol &m_exportService;
    PermissionServiceProtocol &m_permissionService;
    ExportSettingsProtocol &m_exportSettings;
    FileExportServiceProtocol &m_fileExportService;
    ScrollCaptureServiceProtocol &m_scrollCaptureService;
    OCRServiceProtocol &m_ocrService;
    PiiDetectionServiceProtocol &m_piiDetectionService;
};

} // namespace framelark
