#include "app/FramelarkApp.h"

#include "app/AppState.h"
#include "app/ServiceContainer.h"
#include "capture/CaptureManager.h"
#include "capture/PermissionService.h"
#include "history/HistoryStorageService.h"
#include "ocr/OCRService.h"
#include "ocr/PiiDetectionService.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"
#include "settings/PreferencesView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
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

TEST(FramelarkApp, preferencesOpensOneWindowAndBringsItForward)
{
    // The History page opens this process's history store, which then stays
    // held for the rest of the run: it is kept apart from the data folder of
    // the programs the other tests start.
    {
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        const QString own = test::testTempDir() + QStringLiteral("/in-process-data");
        QDir().mkpath(own);
        qputenv("XDG_DATA_HOME", own.toUtf8());
        HistoryStorageService::shared();
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
    }
    FramelarkApp app;
    app.menuBarView().choose(MenuBarItem::Command::openPreferences);
    QPointer<PreferencesView> window = app.preferencesWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible() && window->isActiveWindow(); }));
    EXPECT_EQ(window->tabText(window->count() - 2), "History");
    window->setCurrentIndex(3);

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return other.isActiveWindow(); }));
    app.menuBarView().choose(MenuBarItem::Command::openPreferences);
    EXPECT_EQ(app.preferencesWindow(), window.data());
    EXPECT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); }));
    EXPECT_EQ(window->currentIndex(), 3);

    // Closed, it is gone; the next opening starts afresh on the first tab.
    window->close();
    ASSERT_TRUE(test::waitUntil([&] { return window.isNull(); }));
    app.menuBarView().choose(MenuBarItem::Command::openPreferences);
    ASSERT_TRUE(app.preferencesWindow());
    EXPECT_EQ(app.preferencesWindow()->currentIndex(), 0);
    app.preferencesWindow()->close();
}
