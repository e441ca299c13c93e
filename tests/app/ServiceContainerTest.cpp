/*
 * Checks that ServiceContainer builds the program's services from one platform object and wires
 * them together. Each protocol accessor returns the concrete object the container made. Export
 * settings go through the container's flags into the user configuration file. The history store
 * lives under the data folder and obeys the settings, and editor documents share one set of
 * resources and one plug-in registry. Two containers in one process show that running-work counts
 * and the closing of save dialogs stay with the container whose parts started them. Tests that
 * change the retention days, prefix or format put the earlier values back and flush them.
 */
#include "app/ServiceContainer.h"

#include "capture/CaptureManager.h"
#include "capture/PermissionService.h"
#include "editor/interaction/EditorViewModel.h"
#include "editor/lifecycle/DocumentResources.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/plugins/AnnotationManager.h"
#include "editor/plugins/PluginEditorCoordinator.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "history/HistoryCleanupService.h"
#include "history/HistoryStorageService.h"
#include "fakes/FakePlatform.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"
#include "support/Gate.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qcorosignal.h>

#include <gtest/gtest.h>

using namespace framelark;

namespace {

// The user's data folder is another one while it lives.
class OwnDataFolder
{
public:
    // Saves the previous XDG_DATA_HOME before replacing it. A null array means the variable was
    // unset, which the destructor must tell apart from an empty value.
    OwnDataFolder()
        : m_before(qgetenv("XDG_DATA_HOME"))
    {
        // m_folder is built before this body runs because it is declared after m_before, so its
        // path already exists when it is exported.
        qputenv("XDG_DATA_HOME", m_folder.path().toUtf8());
    }
    ~OwnDataFolder()
    {
        // Putting back an empty value would leave the variable set, so an unset one is removed
        // instead.
        if (m_before.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_before);
    }
    QString path() const { return m_folder.path(); }

private:
    QByteArray m_before;
    // The folder is removed when the object is destroyed, after the destructor body has restored
    // the variable.
    QTemporaryDir m_folder {test::testTempDir() + QStringLiteral("/data-XXXXXX")};
};

// Adds a 64×48 picture through the store's coroutine and runs it to completion. It returns nullopt
// when the store declines the item, as it does with history disabled. capturedAt lets a test
// backdate items to exercise retention.
std::optional<QUuid> record(HistoryStorageService &store, const QDateTime &capturedAt)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return test::runTask(store.addItem(picture, capturedAt, CaptureMode::region({0, 0, 64, 48}, 1), {0, 0, 64, 48}));
}

} // namespace

TEST(ServiceContainer, handsEachServiceBehindItsInterfaceAsTheOneItMade)
{
    FakePlatform platform;
    ServiceContainer services(platform);
    EXPECT_EQ(&services.platform(), &platform);
    // Casting the concrete object to its protocol applies any base-class offset. Equal pointers
    // then show the accessor hands out the same object rather than a separate one.
    EXPECT_EQ(&services.captureService(), static_cast<CaptureServiceProtocol *>(&services.captureManager()));
    EXPECT_EQ(&services.exportService(), static_cast<ExportServiceProtocol *>(&services.exportManager()));
    EXPECT_EQ(&services.permissionService(), static_cast<PermissionServiceProtocol *>(&services.permission()));
    EXPECT_EQ(
        &services.scrollCaptureService(), static_cast<ScrollCaptureServiceProtocol *>(&services.scrollCapture()));
}

TEST(ServiceContainer, theExportSettingsLiveInTheUserConfiguration)
{
    FakePlatform platform;
    ServiceContainer services(platform);
    ExportSettings &settings = services.exportSettings();
    // With no stored choice, the test expects the save folder to be Desktop under the home
    // directory.
    EXPECT_EQ(settings.saveFolder(), QUrl::fromLocalFile(QDir::homePath() + QStringLiteral("/Desktop")));
    // Adding one makes the written value differ from the current one, so reading it back proves
    // the write happened.
    const qint64 days = settings.historyRetentionDays() + 1;
    settings.setHistoryRetentionDays(days);
    // Through the program's one writer of the file, which every other
    // setting goes through too: what it was handed reads back at once.
    EXPECT_EQ(services.flags().value(QStringLiteral("historyRetentionDays")).toLongLong(), days);

    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Framelark/Framelark.conf");
    // Flushing writes the pending value to disk so that a separate QSettings reader of the same
    // file sees it.
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("historyRetentionDays").toLongLong(), days);
    // Writing days - 1 restores the value the test found, and the flush persists it for later
    // runs.
    settings.setHistoryRetentionDays(days - 1);
    ASSERT_TRUE(settings.flush());
}

TEST(ServiceContainer, theFileExportFollowsTheUserSettings)
{
    FakePlatform platform;
    ServiceContainer services(platform);
    ExportSettings &settings = services.exportSettings();
    const QString prefix = settings.filenamePrefix();
    const ImageFormat format = settings.defaultFormat();
    settings.setFilenamePrefix(QStringLiteral("SharedCheck"));
    settings.setDefaultFormat(ImageFormat::jpeg);
    // The suggested name is built from the settings at call time. Changes made through the
    // container's ExportSettings therefore reach the file export service without rebuilding it,
    // and the jpeg format gives the ".jpg" ending.
    const QString name = services.fileExportService().suggestedFilename();
    EXPECT_TRUE(name.startsWith(QLatin1String("SharedCheck_"))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QLatin1String(".jpg"))) << name.toStdString();
    settings.setFilenamePrefix(prefix);
    settings.setDefaultFormat(format);
    ASSERT_TRUE(settings.flush());
}

TEST(ServiceContainer, theHistoryStoreLivesInTheUserDataFolderAndFollowsTheSettings)
{
    // Declared before the container, so the store's paths resolve under the temporary folder.
    // Because it is destroyed after the container, the variable is restored only once the
    // container is gone.
    const OwnDataFolder data;
    FakePlatform platform;
    ServiceContainer services(platform);
    HistoryStorageService &store = services.historyStore();
    EXPECT_EQ(&services.historyStore(), &store);
    EXPECT_EQ(store.historyDirectoryPath(), QDir::cleanPath(data.path() + "/Framelark/History"));
    EXPECT_EQ(store.indexFilePath(), store.historyDirectoryPath() + "/index.json");
    EXPECT_EQ(store.imagesDirectoryPath(), store.historyDirectoryPath() + "/images");
    EXPECT_EQ(store.thumbnailsDirectoryPath(), store.historyDirectoryPath() + "/thumbnails");

    ExportSettings &settings = services.exportSettings();
    const qint64 days = settings.historyRetentionDays();
    settings.setHistoryEnabled(false);
    // With history disabled, the store returns no id for a new item.
    EXPECT_EQ(record(store, QDateTime::currentDateTime()), std::nullopt);
    settings.setHistoryEnabled(true);
    // Items dated 10 days and 1 day back; with a retention of 7 days only the first has expired.
    const std::optional<QUuid> old = record(store, QDateTime::currentDateTime().addDays(-10));
    const std::optional<QUuid> recent = record(store, QDateTime::currentDateTime().addDays(-1));
    ASSERT_TRUE(old && recent);

    settings.setHistoryRetentionDays(7);
    const auto access = [&services]() -> HistoryStorageService & { return services.historyStore(); };
    // Cleanup reports how many items it removed, here 1. The store is reached through the accessor
    // rather than a held reference.
    EXPECT_EQ(HistoryCleanupService::cleanupExpiredItems(settings, access), 1);
    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(store.items().first().id, *recent);
    // Writes the store's index after the removal.
    EXPECT_TRUE(store.flush());
    settings.setHistoryRetentionDays(days);
    ASSERT_TRUE(settings.flush());
}

// Every document the editor opens shares the program's one set of decoded
// wallpapers, analysed pictures and render trace, and its one registry of
// tool plug-ins: a wallpaper decoded for one document is there for the
// next, and the plug-ins outlive the editor window.
TEST(ServiceContainer, everyDocumentTheEditorOpensSharesTheProgramsOneSetOfParts)
{
    FakePlatform platform;
    ServiceContainer services(platform);
    EditorWindowCoordinator &editor = services.editor();
    // Each call opens a fresh document with no-op callbacks and waits until its panel is shown.
    const auto open = [&editor](QColor colour) {
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(colour);
        editor.openEditor(picture, [](const QImage &) {}, [] {});
        return test::waitUntil([&] { return editor.panel() && editor.panel()->isVisible(); });
    };
    // Reaches the registry through the view that is current at call time, so each opened document
    // is inspected in turn.
    const auto plugins = [&editor] { return &editor.view()->viewModel().annotationManager().coordinator().registry(); };
    const QString file = QDir(test::testTempDir()).filePath(QStringLiteral("shared-wallpaper.png"));
    QImage desk(64, 40, QImage::Format_RGB32);
    desk.fill(Qt::darkGreen);
    ASSERT_TRUE(desk.save(file));
    const WallpaperSource wallpaper = WallpaperSource::custom(QUrl::fromLocalFile(file));

    ASSERT_TRUE(open(Qt::darkCyan));
    // Asking the first document for the wallpaper decodes it into the shared cache.
    ASSERT_FALSE(editor.store()->resources().wallpapers.wallpaperImage(wallpaper).isNull());
    // The QPointer becomes null if the registry is destroyed, which the check below relies on
    // after the editor closes.
    const QPointer<PluginRegistry> firstPlugins = plugins();
    editor.closeEditor();
    ASSERT_TRUE(test::waitUntil([&] { return !editor.panel(); }));

    ASSERT_TRUE(open(Qt::darkMagenta));
    // The second document finds the key the first one cached, so both see the same wallpaper
    // cache.
    EXPECT_TRUE(editor.store()->resources().wallpapers.contains(WallpaperImageCache::cacheKey(wallpaper)));
    EXPECT_TRUE(firstPlugins);
    EXPECT_EQ(plugins(), firstPlugins.data());
    editor.closeEditor();
    EXPECT_TRUE(test::waitUntil([&] { return !editor.panel(); }));
}

// The quit waits for the work its own root counts: a file being written,
// the editor's render of a copy and a flow nobody awaits are counted, while
// they run, by the root whose parts run them, and by no other root in the
// process.
TEST(ServiceContainer, eachRootCountsTheWorkOfItsOwnPartsAlone)
{
    FakePlatform platform;
    ServiceContainer services(platform);
    FakePlatform otherPlatform;
    ServiceContainer other(otherPlatform);
    using Counts = std::pair<int, int>;
    // Returns the (save, flow) counts of one container's running work.
    const auto counts = [](const ServiceContainer &root) {
        const RunningWork &work = root.runningWork();
        return Counts {work.count(RunningWork::Kind::save), work.count(RunningWork::Kind::flow)};
    };
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);

    const QTemporaryDir folder(test::testTempDir() + QStringLiteral("/written-XXXXXX"));
    // The task is only created here, yet the next check expects the save to count already, before
    // it is run to completion.
    QCoro::Task<QUrl> writing = services.fileExportService().saveToFile(
        picture, QUrl::fromLocalFile(folder.filePath(QStringLiteral("written.png"))), ImageFormat::png);
    EXPECT_EQ(counts(services), Counts(1, 0));
    EXPECT_EQ(counts(other), Counts(0, 0));
    // Running the save to completion writes the file and ends its count.
    EXPECT_TRUE(QFileInfo(test::runTask(std::move(writing)).toLocalFile()).isFile());
    EXPECT_EQ(counts(services), Counts(0, 0));

    EditorWindowCoordinator &editor = other.editor();
    editor.openEditor(picture, [](const QImage &) {}, [] {});
    ASSERT_TRUE(test::waitUntil([&] { return editor.panel() && editor.panel()->isVisible(); }));
    // The clipboard copy runs on the other container's editor. Its work counts as save kind, not
    // as a flow, and only in that container.
    QCoro::Task<void> copying = editor.store()->copyToClipboard();
    // The copy, and its render within it, count until each ends.
    EXPECT_GT(counts(other).first, 0);
    EXPECT_EQ(counts(other).second, 0);
    EXPECT_EQ(counts(services), Counts(0, 0));
    test::runTask(std::move(copying));
    EXPECT_EQ(counts(other), Counts(0, 0));
    editor.closeEditor();
    ASSERT_TRUE(test::waitUntil([&] { return !editor.panel(); }));

    test::Gate gate;
    // The detached coroutine waits on the gate's opened signal, so it stays counted as a flow
    // until the gate opens.
    services.detachedFlows().start(
        [](test::Gate &gate) -> QCoro::Task<void> { co_await qCoro(&gate, &test::Gate::opened); }(gate),
        QStringLiteral("Held"));
    EXPECT_EQ(counts(services), Counts(0, 1));
    EXPECT_EQ(counts(other), Counts(0, 0));
    gate.open();
    // Polled, since the flow's end is observed only after the event loop delivers the signal.
    EXPECT_TRUE(test::waitUntil([&] { return counts(services) == Counts(0, 0); }));
}

// The save dialogs are the root's: closing them, as the quit does, closes
// the editor's and the cards' Save As alike, and no other root's.
TEST(ServiceContainer, theQuitClosesTheSaveDialogsOfItsOwnRootAlone)
{
    FakePlatform platform;
    ServiceContainer services(platform);
    FakePlatform otherPlatform;
    ServiceContainer other(otherPlatform);
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Scans the top-level widgets for a visible QFileDialog until one appears. It returns the last
    // one found, or null.
    const auto shownDialog = [] {
        QFileDialog *shown = nullptr;
        test::waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
                    shown = dialog;
            return shown != nullptr;
        });
        return shown;
    };

    EditorWindowCoordinator &editor = services.editor();
    editor.openEditor(picture, [](const QImage &) {}, [] {});
    ASSERT_TRUE(test::waitUntil([&] { return editor.panel() && editor.panel()->isVisible(); }));
    QCoro::Task<std::optional<QUrl>> editorAsking = editor.store()->saveAs(editor.panel());
    QPointer<QFileDialog> editorDialog = shownDialog();
    ASSERT_TRUE(editorDialog);
    // Closing the other container's panels must leave this container's dialog open.
    other.savePanels().close();
    EXPECT_TRUE(editorDialog->isVisible());
    services.savePanels().close();
    // Closing this container's panels cancels the pending Save As, so the task yields nullopt.
    EXPECT_EQ(test::runTask(std::move(editorAsking)), std::nullopt);
    editor.closeEditor();
    ASSERT_TRUE(test::waitUntil([&] { return !editor.panel(); }));

    QCoro::Task<std::optional<QUrl>> cardAsking = services.exportManager().saveAs(picture);
    QPointer<QFileDialog> cardDialog = shownDialog();
    ASSERT_TRUE(cardDialog);
    // The editor's dialog, kept, serves the next Save As.
    EXPECT_EQ(cardDialog, editorDialog);
    other.savePanels().close();
    EXPECT_TRUE(cardDialog->isVisible());
    services.savePanels().close();
    EXPECT_EQ(test::runTask(std::move(cardAsking)), std::nullopt);
}
