#include "app/ServiceContainer.h"

#include "capture/CaptureManager.h"
#include "capture/PermissionService.h"
#include "ocr/OCRService.h"
#include "ocr/PiiDetectionService.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"

#include <QtGlobal>

namespace framelark {

namespace {

ServiceContainer *&instance()
{
    static ServiceContainer *container = nullptr;
    return container;
}

} // namespace

ServiceContainer::ServiceContainer(CaptureServiceProtocol &captureService, ExportServiceProtocol &exportService,
    PermissionServiceProtocol &permissionService, ExportSettingsProtocol &exportSettings,
    FileExportServiceProtocol &fileExportService, ScrollCaptureServiceProtocol &scrollCaptureService,
    OCRServiceProtocol &ocrService, PiiDetectionServiceProtocol &piiDetectionService)
    : m_captureService(captureService)
    , m_exportService(exportService)
    , m_permissionService(permissionService)
    , m_exportSettings(exportSettings)
    , m_fileExportService(fileExportService)
    , m_scrollCaptureService(scrollCaptureService)
    , m_ocrService(ocrService)
    , m_piiDetectionService(piiDetectionService)
{ }

ServiceContainer *ServiceContainer::shared()
{
    return instance();
}

ServiceContainer &ServiceContainer::makeShared()
{
    if (!instance()) {
        // Each shared service comes into being here, in this order; their own
        // dependencies may be made on the way.
        CaptureServiceProtocol &capture = CaptureManager::shared();
        ExportServiceProtocol &exporter = ExportManager::shared();
        PermissionServiceProtocol &permission = PermissionService::shared();
        ExportSettingsProtocol &settings = ExportSettings::shared();
        FileExportServiceProtocol &fileExport = FileExportService::shared();
        ScrollCaptureServiceProtocol &scrollCapture = ScrollCaptureService::shared();
        OCRServiceProtocol &ocr = OCRService::shared();
        PiiDetectionServiceProtocol &piiDetection = PiiDetectionService::shared();
        instance() = new ServiceContainer(
            capture, exporter, permission, settings, fileExport, scrollCapture, ocr, piiDetection);
    }
    return *instance();
}

ServiceContainer &ServiceContainer::required()
{
    if (!instance())
        qFatal("The service container was used before the application made it");
    return *instance();
}

} // namespace framelark
