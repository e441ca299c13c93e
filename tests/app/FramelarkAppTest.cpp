#include "app/FramelarkApp.h"

#include "app/AppState.h"
#include "app/ServiceContainer.h"
#include "capture/CaptureManager.h"
#include "capture/PermissionService.h"
#include "ocr/OCRService.h"
#include "ocr/PiiDetectionService.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

using namespace framelark;

TEST(FramelarkApp, makesOneContainerOfTheSharedServicesAndOpensNoWindow)
{
    auto first = std::make_unique<FramelarkApp>();
    ServiceContainer *container = ServiceContainer::shared();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(&container->captureService(), static_cast<CaptureServiceProtocol *>(&CaptureManager::shared()));
    EXPECT_EQ(&container->exportService(), static_cast<ExportServiceProtocol *>(&ExportManager::shared()));
    EXPECT_EQ(&container->permissionService(), static_cast<PermissionServiceProtocol *>(&PermissionService::shared()));
    EXPECT_EQ(&container->exportSettings(), static_cast<ExportSettingsProtocol *>(&ExportSettings::shared()));
    EXPECT_EQ(&container->fileExportService(), static_cast<FileExportServiceProtocol *>(&FileExportService::shared()));
    EXPECT_EQ(&container->scrollCaptureService(),
        static_cast<ScrollCaptureServiceProtocol *>(&ScrollCaptureService::shared()));
    EXPECT_EQ(&container->ocrService(), static_cast<OCRServiceProtocol *>(&OCRService::shared()));
    EXPECT_EQ(&container->piiDetectionService(),
        static_cast<PiiDetectionServiceProtocol *>(&PiiDetectionService::shared()));
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    // A second application object keeps the first container.
    auto second = std::make_unique<FramelarkApp>();
    EXPECT_EQ(ServiceContainer::shared(), container);

    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
}
