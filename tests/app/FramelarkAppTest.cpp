#include "app/FramelarkApp.h"

#include "app/AppState.h"
#include "app/ServiceContainer.h"
#include "capture/CaptureManager.h"
#include "capture/PermissionService.h"
#include "editor/lifecycle/EditorCoordinator.h"
#include "editor/model/EditorState.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "history/HistoryCoordinator.h"
#include "history/HistoryGridView.h"
#include "history/HistoryPanelView.h"
#include "history/HistoryStorageService.h"
#include "ocr/OCRService.h"
#include "ocr/PiiDetectionService.h"
#include "platform/ImageCodec.h"
#include "platform/X11Platform.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"
#include "settings/PreferencesView.h"
#include "support/SaveDialog.h"
#include "support/TestSupport.h"
#include "support/WindowWaits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// The history store of the program made in this process lives apart from
// the data folder of the programs the other tests start.
HistoryStorageService &inProcessHistory(FramelarkApp &app)
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QString own = test::testTempDir() + QStringLiteral("/in-process-data");
    QDir().mkpath(own);
    qputenv("XDG_DATA_HOME", own.toUtf8());
    HistoryStorageService &store = app.services().historyStore();
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    return store;
}

} // namespace

TEST(FramelarkApp, makesOneContainerOfItsServicesAndOpensNoWindow)
{
    X11Platform desktop;
    auto app = std::make_unique<FramelarkApp>(desktop);
    const ServiceContainer &container = app->services();
    EXPECT_EQ(&container.captureService(), static_cast<CaptureServiceProtocol *>(&container.captureManager()));
    EXPECT_EQ(&container.exportService(), static_cast<ExportServiceProtocol *>(&container.exportManager()));
    EXPECT_EQ(&container.permissionService(), static_cast<PermissionServiceProtocol *>(&container.permission()));
    EXPECT_EQ(&container.scrollCaptureService(),
        static_cast<ScrollCaptureServiceProtocol *>(&container.scrollCapture()));
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget->isVisible()) << widget->metaObject()->className();
}

TEST(FramelarkApp, preferencesOpensOneWindowAndBringsItForward)
{
    // The History page opens this process's history store.
    X11Platform desktop;
    FramelarkApp app(desktop);
    inProcessHistory(app);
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

// Preferences opens large enough for every page as the program builds them,
// with this desktop's fonts, so nothing hides below the fold (the hot keys'
// last row on General did), and it can be made larger still.
TEST(FramelarkApp, preferencesOpensShowingEveryPageWholeAndCanGrow)
{
    X11Platform desktop;
    FramelarkApp app(desktop);
    inProcessHistory(app);
    // The quality row shows only for JPEG.
    app.services().exportSettings().setDefaultFormat(ImageFormat::jpeg);
    app.menuBarView().choose(MenuBarItem::Command::openPreferences);
    QPointer<PreferencesView> window = app.preferencesWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(test::windowExposed(window.data()));
    EXPECT_EQ(window->count(), 8);
    EXPECT_GE(window->width(), PreferencesView::smallestSize.width());
    EXPECT_GE(window->height(), PreferencesView::smallestSize.height());
    for (int i = 0; i < window->count(); ++i) {
        window->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QList<QScrollArea *> scrolls = window->currentPage()->findChildren<QScrollArea *>();
        if (auto *scroll = qobject_cast<QScrollArea *>(window->currentPage()))
            scrolls << scroll;
        for (const QScrollArea *scroll : std::as_const(scrolls))
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << window->tabText(i).toStdString();
    }
    EXPECT_GT(window->maximumWidth(), window->width());
    EXPECT_GT(window->maximumHeight(), window->height());
    window->close();
    app.services().exportSettings().setDefaultFormat(ImageFormat::png);
}

// A scrolling capture 1,200 pixels wide passes Qt's own reader limit (128 MB)
// at about 28,000 rows; the program makes them far taller.
TEST(FramelarkApp, opensTheTallCapturesItMakesFromTheirFilesFromTheStart)
{
    QImageReader::setAllocationLimit(128);
    X11Platform desktop;
    FramelarkApp app(desktop);
    EXPECT_EQ(QImageReader::allocationLimit(), largestPictureMegabytes);

    QImage tall(1200, 28100, QImage::Format_RGB32);
    tall.fill(QColor(0x20, 0x60, 0xa0));
    const QString path = test::testTempDir() + QStringLiteral("/tall.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodePng(tall)->toByteArray());
    file.close();
    const EditorState document
        = EditorState::fromFile(QUrl::fromLocalFile(path), app.services().exportSettings().documentDefaults());
    EXPECT_EQ(document.image.image.size(), tall.size());
}

TEST(FramelarkApp, aHistoryPictureTheEditorCannotOpenIsToldInThePanel)
{
    X11Platform desktop;
    FramelarkApp app(desktop);
    HistoryStorageService &store = inProcessHistory(app);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const std::optional<QUuid> id = test::runTask(
        store.addItem(picture, QDateTime::currentDateTime(), CaptureMode::region({0, 0, 64, 48}, 1), {0, 0, 64, 48}));
    ASSERT_TRUE(id);
    // Whole on disk but not a picture any more.
    QFile damaged(*store.imagePath(*store.item(*id)));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("\x89PNG damaged");
    damaged.close();

    HistoryCoordinator &history = app.history();
    history.openPanel();
    ASSERT_TRUE(test::waitUntil([&] { return history.panel()->isActiveWindow(); }));
    history.viewModel()->setFocusedItemId(*id);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The file is read off the main thread; the panel says so once it was.
    EXPECT_TRUE(test::waitUntil([&] { return history.panelView()->notice()->isVisible(); }));
    EXPECT_EQ(
        history.panelView()->notice()->text(), "Cannot open the screenshot in the editor: its picture cannot be read.");
    EXPECT_FALSE(app.services().editor().isEditorVisible());
    history.closePanel();
    ASSERT_TRUE(test::waitUntil([&] { return !history.panel(); }));
    store.deleteItem(*id);
}

// A start asking for the history (a launcher's "Screenshot History") opens
// the panel, and brings it forward when it is open behind another window;
// only the menu's entry closes it.
TEST(FramelarkApp, aStartAskingForTheHistoryShowsItAndNeverClosesIt)
{
    X11Platform desktop;
    FramelarkApp app(desktop);
    inProcessHistory(app);
    QSettings().remove(HistoryCoordinator::frameKey);
    app.handleRequest(MenuBarItem::Command::toggleHistory);
    QPointer<QWidget> panel = app.history().panel();
    ASSERT_TRUE(panel);
    ASSERT_TRUE(test::waitUntil([&] { return panel->isVisible() && panel->isActiveWindow(); }));

    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return other.isActiveWindow(); }));
    app.handleRequest(MenuBarItem::Command::toggleHistory);
    EXPECT_TRUE(test::waitUntil([&] { return panel && panel->isActiveWindow(); }));
    // The same panel, not closed: closing it would have stored its frame.
    EXPECT_EQ(app.history().panel(), panel.data());
    EXPECT_FALSE(QSettings().contains(HistoryCoordinator::frameKey));

    app.menuBarView().choose(MenuBarItem::Command::toggleHistory);
    EXPECT_TRUE(test::waitUntil([&] { return !app.history().panel(); }));
}

// A Save As from the history panel that cannot be written says why in the
// panel, the reason first as a card's save says it, instead of nothing.
TEST(FramelarkApp, aHistorySaveAsThatCannotBeWrittenSaysWhyInThePanel)
{
    X11Platform desktop;
    FramelarkApp app(desktop);
    HistoryStorageService &store = inProcessHistory(app);
    const struct {
        QSize size;
        ImageFormat format;
        QString target;
        QString reason;
    } cases[] = {
        // A folder nobody may write into, whoever runs the test.
        {{64, 48}, ImageFormat::png, QStringLiteral("/proc/shot.png"), QString()},
        {{2, 70000}, ImageFormat::jpeg, test::testTempDir() + QStringLiteral("/tall.jpg"),
            QStringLiteral("This picture is 2 \u00D7 70000 pixels, and JPEG holds at most 65,535 pixels a side: save "
                           "it as PNG.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        app.services().exportSettings().setDefaultFormat(c.format);
        QImage picture(c.size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const Rect rect {0, 0, double(c.size.width()), double(c.size.height())};
        const std::optional<QUuid> id
            = test::runTask(store.addItem(picture, QDateTime::currentDateTime(), CaptureMode::region(rect, 1), rect));
        ASSERT_TRUE(id);

        HistoryCoordinator &history = app.history();
        history.openPanel();
        ASSERT_TRUE(test::waitUntil([&] { return history.panel() && history.panel()->isActiveWindow(); }));
        QMenu *menu = history.panelView()->grid()->contextMenu(*store.item(*id));
        menu->actions().at(1)->trigger();
        delete menu;
        ASSERT_TRUE(test::chooseInSaveDialog(c.target));

        ASSERT_TRUE(test::waitUntil([&] { return history.panelView()->notice()->isVisible(); }));
        const QString told = history.panelView()->notice()->text();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Failed to save: "))) << told.toStdString();
        if (c.reason.isEmpty())
            EXPECT_TRUE(told.endsWith(QStringLiteral("could not write \u201C%1\u201D").arg(c.target))) << told.toStdString();
        else
            EXPECT_EQ(told, QStringLiteral("Failed to save: ") + c.reason);
        EXPECT_FALSE(QFileInfo::exists(c.target));
        // The picture itself is fine: nothing marks it unusable.
        EXPECT_FALSE(history.viewModel()->isPictureUnusable(*id));

        history.closePanel();
        ASSERT_TRUE(test::waitUntil([&] { return !history.panel(); }));
        store.deleteItem(*id);
    }
    app.services().exportSettings().setDefaultFormat(ImageFormat::png);
}
