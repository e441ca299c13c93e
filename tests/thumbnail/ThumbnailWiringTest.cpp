#include "ThumbnailFixture.h"

#include "fakes/FakeNotifications.h"
#include "history/HistoryStorageService.h"
#include "platform/SettingsWriter.h"
#include "platform/SystemClipboard.h"
#include "platform/X11Compositor.h"
#include "platform/X11Screens.h"
#include "platform/X11WindowHints.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"
#include "settings/FileExporter.h"
#include "thumbnail/DesktopThumbnailScreens.h"
#include "thumbnail/ExportThumbnailSettings.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/FloatingThumbnailPanel.h"
#include "thumbnail/FloatingThumbnailPanelService.h"
#include "thumbnail/FloatingThumbnailView.h"
#include "thumbnail/FloatingThumbnailViewModel.h"
#include "thumbnail/ManagerThumbnailExport.h"
#include "thumbnail/StoreThumbnailHistory.h"

#include "support/AddressSpaceCap.h"
#include "support/WindowManager.h"
#include "support/WindowWaits.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QProcess>
#include <QScreen>
#include <QSemaphore>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>
#include <functional>

#include <xcb/xcb.h>

namespace framelark::test {
namespace {

TEST(ThumbnailWiring, settingsComeFromTheExportSettings)
{
    QTemporaryDir dir;
    SettingsWriter exportSettingsFile {dir.filePath(QStringLiteral("Framelark.conf")), QSettings::IniFormat};
    ExportSettings exportSettings(&exportSettingsFile);
    ExportThumbnailSettings settings(exportSettings);

    exportSettings.setAutoDismissDelay(4.5);
    exportSettings.setAutoCopyToClipboard(true);
    exportSettings.setShowFloatingThumbnail(false);
    exportSettings.setDefaultFormat(ImageFormat::jpeg);
    exportSettings.setJpegQuality(0.7);
    EXPECT_DOUBLE_EQ(settings.autoDismissDelay(), 4.5);
    EXPECT_TRUE(settings.autoCopyToClipboard());
    EXPECT_FALSE(settings.showFloatingThumbnail());
    EXPECT_TRUE(settings.defaultFormatIsJpeg());
    EXPECT_DOUBLE_EQ(settings.jpegQuality(), 0.7);
    EXPECT_TRUE(settings.generateFilename().endsWith(QStringLiteral(".jpg")));
}

class ManagerExportTest : public ::testing::Test
{
protected:
    ManagerExportTest()
    {
        settings.setSaveFolder(QUrl::fromLocalFile(saveFolder.path()));
        settings.setShowNotificationOnSave(true);
        // The settings file exists: tests put a save folder below it.
        EXPECT_TRUE(settings.flush());
    }

    QTemporaryDir dir;
    QTemporaryDir saveFolder;
    SettingsWriter settingsFile {dir.filePath(QStringLiteral("Framelark.conf")), QSettings::IniFormat};
    ExportSettings settings {&settingsFile};
    FileExporter writer;
    FileExportService files {settings, writer};
    FakeClipboard clipboard;
    FakeNotifications notifications;
    FakeWorkspace workspace;
};

TEST_F(ManagerExportTest, resultsOfTheExportManager)
{
    ExportManager manager(settings, files, clipboard, notifications, workspace);
    ManagerThumbnailExport exporter(manager);
    const QImage image = ThumbnailFixture::picture(Qt::red, {40, 30});

    const auto saved = runTask(exporter.quickSave(image));
    ASSERT_FALSE(saved.failed()) << qPrintable(saved.error);
    ASSERT_TRUE(saved.file);
    EXPECT_EQ(QImage(saved.file->toLocalFile()).pixelColor(1, 1), QColor(Qt::red));

    EXPECT_FALSE(runTask(exporter.copyToClipboard(image)).failed());
    EXPECT_FALSE(clipboard.png.isEmpty());

    clipboard.failing = true;
    EXPECT_TRUE(runTask(exporter.copyToClipboard(image)).failed());

    settings.setSaveFolder(QUrl::fromLocalFile(dir.filePath(QStringLiteral("Framelark.conf/inside-a-file"))));
    const auto failed = runTask(exporter.quickSave(image));
    EXPECT_TRUE(failed.failed());
    EXPECT_FALSE(failed.file);
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("Failed to save"))) << qPrintable(failed.error);
}

// A card holding a picture JPEG cannot hold (an edited scrolling capture)
// says why its save failed, and writes nothing.
TEST_F(ManagerExportTest, aPictureTooTallForJpegSaysWhyItWasNotSaved)
{
    ExportManager manager(settings, files, clipboard, notifications, workspace);
    ManagerThumbnailExport exporter(manager);
    settings.setDefaultFormat(ImageFormat::jpeg);
    const auto failed = runTask(exporter.quickSave(ThumbnailFixture::picture(Qt::red, {8, 70000})));
    EXPECT_TRUE(failed.failed());
    EXPECT_EQ(failed.error.toStdString(),
        "Failed to save: This picture is 8 \u00D7 70000 pixels, and JPEG holds at most 65,535 pixels a side: save "
        "it as PNG.");
    EXPECT_TRUE(QDir(saveFolder.path()).isEmpty());
}

// A save that fails says why before it says where: however long the save
// folder's path, the card shows the reason and shortens the path.
TEST_F(ManagerExportTest, aFailedSaveShowsItsReasonOnTheCardBeforeThePath)
{
    ExportManager manager(settings, files, clipboard, notifications, workspace);
    ManagerThumbnailExport exporter(manager);
    // Below the settings file, a plain file: no folder can be made there.
    const QString folder = dir.filePath(QStringLiteral("Framelark.conf"))
        + QStringLiteral("/Screenshots of a project with a long name").repeated(6);
    settings.setSaveFolder(QUrl::fromLocalFile(folder));
    const auto failed = runTask(exporter.quickSave(ThumbnailFixture::picture(Qt::red, {40, 30})));
    ASSERT_TRUE(failed.failed());
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("Failed to save: Not a directory: "))) << qPrintable(failed.error);

    FloatingThumbnailView card;
    card.setMessage(failed.error, true);
    const QString shown = card.messageLines().join(QLatin1Char(' '));
    EXPECT_TRUE(shown.contains(QStringLiteral("Not a directory"))) << qPrintable(shown);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << qPrintable(shown);
}

TEST_F(ManagerExportTest, anotherProgramPastesTheCopiedPicture)
{
    SystemClipboard systemClipboard;
    ExportManager manager(settings, files, systemClipboard, notifications, workspace);
    ManagerThumbnailExport exporter(manager);
    ASSERT_FALSE(runTask(exporter.copyToClipboard(ThumbnailFixture::picture(Qt::blue, {64, 48}))).failed());

    // The owner must keep serving the clipboard while xclip reads it.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10000));
    const QImage pasted = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.size(), QSize(64, 48));
    EXPECT_EQ(pasted.pixelColor(10, 10), QColor(Qt::blue));
}

class StoreHistoryTest : public ThumbnailFixture
{
protected:
    QTemporaryDir root;
    HistoryStorageService store {HistoryStorageService::Options {root.path(), {}, {}}};
    StoreThumbnailHistory storeHistory {store};
};

TEST_F(StoreHistoryTest, aThumbnailRecordsInTheStoreAndLinksItsSavedFile)
{
    ThumbnailServices s = services();
    s.history = &storeHistory;
    QList<QUuid> dismissed;
    auto vm = std::make_shared<FloatingThumbnailViewModel>(
        s, [&](const QUuid &id) { dismissed.append(id); }, [](const QUuid &, const QImage &) {});
    runTask(vm->recordAndConfigure(capture(Qt::red)));

    ASSERT_EQ(store.items().size(), 1);
    const HistoryItem item = store.items().first();
    EXPECT_EQ(vm->historyId(), item.id);
    EXPECT_EQ(vm->fileURL(), QUrl::fromLocalFile(*store.imagePath(item)));
    EXPECT_EQ(vm->image().pixelColor(3, 3), QColor(Qt::red));

    vm->save();
    ASSERT_TRUE(waitUntil([&] { return !dismissed.isEmpty(); }));
    ASSERT_TRUE(store.item(item.id));
    EXPECT_EQ(store.item(item.id)->savedTo, exporter.saved[0]);
}

// The recorded file holds the capture's own pixels: the card keeps the
// picture it has (no screen-sized file decoded on the main thread), with the
// pixel ratio of its screen, and hands out the file.
TEST_F(StoreHistoryTest, aRecordedCaptureKeepsItsPictureAndItsPixelRatio)
{
    ThumbnailServices s = services();
    s.history = &storeHistory;
    auto vm = std::make_shared<FloatingThumbnailViewModel>(
        s, [](const QUuid &) {}, [](const QUuid &, const QImage &) {});
    CaptureResult dense = capture(Qt::red);
    dense.image.setDevicePixelRatio(2);
    runTask(vm->recordAndConfigure(dense));

    ASSERT_EQ(store.items().size(), 1);
    EXPECT_EQ(vm->fileURL(), QUrl::fromLocalFile(*store.imagePath(store.items().first())));
    EXPECT_EQ(vm->image().devicePixelRatio(), 2.0);
    EXPECT_EQ(vm->image().cacheKey(), dense.image.cacheKey());
}

// Done on a redacted capture: the store's image and thumbnail become the
// edited picture, which the history panel then opens and copies.
TEST_F(StoreHistoryTest, doneReplacesTheStoredPictureAndThumbnail)
{
    ThumbnailServices s = services();
    s.history = &storeHistory;
    auto vm = std::make_shared<FloatingThumbnailViewModel>(
        s, [](const QUuid &) {}, [](const QUuid &, const QImage &) {});
    runTask(vm->recordAndConfigure(capture(Qt::red)));
    const HistoryItem item = store.items().first();
    ASSERT_FALSE(runTask(store.thumbnail(item)).isNull());

    vm->edit();
    vm->finishEditing(picture(Qt::black));
    ASSERT_TRUE(waitUntil([&] { return vm->fileURL() == QUrl::fromLocalFile(*store.imagePath(item)); }));
    EXPECT_EQ(QImage(*store.imagePath(item)).pixelColor(3, 3), QColor(Qt::black));
    EXPECT_EQ(QImage(store.thumbnailPath(item)).pixelColor(3, 3), QColor(Qt::black));
}

// A scrolling capture kept in parts because memory ran out: its parts come
// as a column of cards at once, with the process's address space nearly
// used up (the picture took it). Every part's card writes its file or says
// it could not, and every part is recorded in the history or the history
// says it could not be; with room for one part's encoding, all are written.
// (Two encodings at once, a worker thread that could not be made and an
// encoder that needed more than the picture once wrote none and said nothing.)
// Qt's raster engine cuts a large fill into pieces for the global thread
// pool and waits for every piece; a pool thread that cannot be made under an
// address-space cap never runs its piece, and the paint waits for ever. The
// pool's threads are made before the cap, and kept while this lives.
class PoolThreadsKept
{
public:
    PoolThreadsKept()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        m_expiry = pool->expiryTimeout();
        pool->setExpiryTimeout(-1);
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i)
            pool->start([this] {
                m_started.release();
                m_go.acquire();
            });
        m_started.acquire(threads);
        m_go.release(threads);
    }
    ~PoolThreadsKept() { QThreadPool::globalInstance()->setExpiryTimeout(m_expiry); }
    PoolThreadsKept(const PoolThreadsKept &) = delete;
    PoolThreadsKept &operator=(const PoolThreadsKept &) = delete;

private:
    int m_expiry = 0;
    QSemaphore m_started;
    QSemaphore m_go;
};

class PartsUnderPressureTest : public ThumbnailFixture
{
protected:
    PartsUnderPressureTest()
    {
        exportSettings.setSaveFolder(QUrl::fromLocalFile(partsFolder.path()));
        exportSettings.setShowNotificationOnSave(false);
        screens.list = {{1, {0, 0, 1280, 1024}, {0, 0, 1280, 1000}, true}};
        screens.cursor = {100, 100};
    }

    // A part of a long page, its number in its first pixel.
    static QImage part(int number)
    {
        QImage image(1838, 864, QImage::Format_RGB32);
        image.fill(Qt::white);
        quint32 seed = quint32(number) + 1;
        for (int y = 4; y < image.height(); y += 18)
            for (int x = 12; x < image.width() - 40; x += 8) {
                seed = seed * 1664525u + 1013904223u;
                if ((seed >> 29) < 5)
                    for (int dy = 0; dy < 11; ++dy)
                        std::fill_n(reinterpret_cast<QRgb *>(image.scanLine(y + dy)) + x, 6, qRgb(40, 40, 40));
            }
        image.setPixel(0, 0, qRgb(number, 0, 0));
        return image;
    }

    static int numberOf(const QImage &image) { return qRed(image.pixel(0, 0)); }

    QTemporaryDir dir;
    QTemporaryDir partsFolder;
    QTemporaryDir historyRoot;
    SettingsWriter exportSettingsFile {dir.filePath(QStringLiteral("Framelark.conf")), QSettings::IniFormat};
    ExportSettings exportSettings {&exportSettingsFile};
    FileExporter writer;
    FileExportService files {exportSettings, writer};
    FakeNotifications notifications;
    ExportManager manager {exportSettings, files, clipboard, notifications, workspace};
    ManagerThumbnailExport managerExport {manager};
    HistoryStorageService store {HistoryStorageService::Options {historyRoot.path(), {}, &notifications}};
    StoreThumbnailHistory storeHistory {store};
};

TEST_F(PartsUnderPressureTest, everyPartIsWrittenOrSaysItCouldNotBe)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps the address space the cap counts";
#endif
    constexpr int partCount = 33;
    QList<CaptureResult> parts;
    for (int i = 0; i < partCount; ++i)
        parts.append({part(i), std::nullopt, QDateTime::currentDateTime(),
            CaptureMode::scroll({0, 0, 1838, 864}, 1), {0, double(i) * 864, 1838, 864}});
    ThumbnailServices s = services();
    s.exportService = &managerExport;
    s.history = &storeHistory;
    FloatingThumbnailCoordinator coordinator(s);
    coordinator.hideSettleDelayMs = 0;

    QSet<int> written;
    QSet<int> told;
    {
        const PoolThreadsKept poolThreads;
        const AddressSpaceCap cap(64 << 20);
        for (const CaptureResult &capture : std::as_const(parts))
            coordinator.show(capture);
        parts.clear();
        // Each card beyond the fourth is saved to make room; then the user
        // saves the four left.
        // Some thirty saves of a few hundred milliseconds each, longer on a
        // busy machine: the bounds only stop a test that would never end.
        ASSERT_TRUE(waitUntil(
            [&] { return coordinator.viewModels().size() <= 4 && running.count(RunningWork::Kind::save) == 0; },
            240000))
            << coordinator.viewModels().size() << " cards on the screen";
        for (const auto &vm : coordinator.viewModels())
            vm->save();
        const auto settled = [&] {
            told.clear();
            for (const auto &vm : coordinator.viewModels())
                if (!vm->errorMessage().isEmpty())
                    told.insert(numberOf(vm->image()));
            const qsizetype files = QDir(partsFolder.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size();
            return files + told.size() == partCount && coordinator.viewModels().size() == told.size()
                && running.count(RunningWork::Kind::save) == 0;
        };
        EXPECT_TRUE(waitUntil(settled, 240000)) << coordinator.viewModels().size() << " cards still on the screen";
    }
    for (const QString &name : QDir(partsFolder.path()).entryList({QStringLiteral("*.png")}, QDir::Files)) {
        QImageReader reader(partsFolder.filePath(name));
        const QImage saved = reader.read();
        ASSERT_FALSE(saved.isNull()) << name.toStdString();
        written.insert(numberOf(saved));
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), part(numberOf(saved))) << name.toStdString();
    }
    EXPECT_EQ(written.size() + told.size(), partCount);
    EXPECT_EQ(written.size(), partCount) << told.size() << " parts said they could not be written";

    ASSERT_TRUE(waitUntil([&] { return store.items().size() == partCount || !notifications.posted.isEmpty(); }));
    EXPECT_EQ(store.items().size(), partCount);
    EXPECT_EQ(notifications.posted, QList<FakeNotifications::Posted> {});
}

TEST(ThumbnailWiring, screensCarryTheirIdsAndFreeArea)
{
    X11Screens platformScreens;
    DesktopThumbnailScreens screens(platformScreens);
    const auto list = screens.screens();
    ASSERT_EQ(list.size(), platformScreens.screens().size());
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list[0].id, platformScreens.screens()[0].id);
    EXPECT_EQ(list[0].geometry, QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(list[0].availableGeometry, QGuiApplication::primaryScreen()->availableGeometry());
}

// How many requests a call sends to the server on the program's connection.
unsigned requestsOf(const std::function<void()> &call)
{
    xcb_connection_t *c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
    const unsigned before = xcb_get_input_focus(c).sequence;
    call();
    const unsigned after = xcb_get_input_focus(c).sequence;
    xcb_discard_reply(c, before);
    xcb_discard_reply(c, after);
    return after - before - 1;
}

// Asked once and then known until the compositor's selection changes hands:
// every card asks when it is made.
TEST(ThumbnailWiring, compositorPresenceFollowsTheSelectionOwner)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    xcb_connection_t *c = x11->connection();
    EXPECT_FALSE(X11Compositor().isActive());
    EXPECT_EQ(requestsOf([] { EXPECT_FALSE(X11Compositor().isActive()); }), 0u);

    // Claim the compositing manager's selection the way a compositor does.
    QWidget owner;
    owner.winId();
    const QByteArray name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr);
    ASSERT_TRUE(atom);
    xcb_set_selection_owner(c, xcb_window_t(owner.winId()), atom->atom, XCB_CURRENT_TIME);
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([] { return X11Compositor().isActive(); }));
    EXPECT_EQ(requestsOf([] { EXPECT_TRUE(X11Compositor().isActive()); }), 0u);
    xcb_set_selection_owner(c, XCB_NONE, atom->atom, XCB_CURRENT_TIME);
    xcb_flush(c);
    std::free(atom);
    EXPECT_TRUE(waitUntil([] { return !X11Compositor().isActive(); }));
}

// Every card's show keeps it out of the taskbar: the state's atoms are asked
// of the server once, and a show reads and writes the state alone.
TEST(ThumbnailWiring, keepingACardOutOfTheTaskbarAsksForItsAtomsOnce)
{
    X11WindowHints hints;
    FloatingThumbnailPanel panel(false, hints);
    hints.keepOutOfTaskbar(panel.windowHandle());
    EXPECT_EQ(requestsOf([&] { hints.keepOutOfTaskbar(panel.windowHandle()); }), 2u);
}

QList<QByteArray> windowStates(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const QByteArray name = "_NET_WM_STATE";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window.winId()), atom->atom, XCB_ATOM_ATOM, 0, 64), nullptr);
    std::free(atom);
    QList<QByteArray> names;
    if (!reply)
        return names;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
    for (int i = 0; i < int(xcb_get_property_value_length(reply) / sizeof(xcb_atom_t)); ++i) {
        xcb_get_atom_name_reply_t *n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
        names.append(QByteArray(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n)));
        std::free(n);
    }
    std::free(reply);
    return names;
}

// Whether a window manager manages the window: it keeps WM_STATE on it,
// Normal or Iconic, until the window is withdrawn.
bool isManaged(QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const QByteArray name = "WM_STATE";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, name.size(), name.data()), nullptr);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(window.winId()), atom->atom, atom->atom, 0, 2), nullptr);
    std::free(atom);
    const bool managed = reply && xcb_get_property_value_length(reply) >= 4
        && *static_cast<const quint32 *>(xcb_get_property_value(reply)) != 0;
    std::free(reply);
    return managed;
}

TEST(ThumbnailWiring, panelsStayOutOfTheTaskbarAndTakeNoFocusUnderAWindowManager)
{
    if (!WindowManager::isInstalled())
        GTEST_SKIP() << "openbox is not installed";
    WindowManager wm;
    ASSERT_TRUE(wm.start());

    QWidget other;
    other.setWindowTitle(QStringLiteral("The user's application"));
    other.setGeometry(400, 300, 300, 200);
    other.show();
    ASSERT_TRUE(windowExposed(&other));
    ASSERT_TRUE(waitUntil([&] { return other.frameGeometry() != other.geometry(); }));
    // Clicked, as a user would: the window manager may refuse a program's
    // own request for the focus.
    const QPoint inside = other.geometry().center();
    QProcess::execute(QStringLiteral("xdotool"),
        {"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));

    X11WindowHints hints;
    FloatingThumbnailPanel panel(false, hints);
    panel.move(20, 800);
    const QList<QByteArray> kept = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The second time the native window is shown directly, as a capture
        // that hid the program's windows does.
        if (round == 0)
            panel.show();
        else
            panel.windowHandle()->show();
        ASSERT_TRUE(windowExposed(&panel));
        EXPECT_TRUE(waitUntil([&] {
            const auto states = windowStates(panel);
            return std::all_of(
                kept.begin(), kept.end(), [&](const QByteArray &state) { return states.contains(state); });
        })) << windowStates(panel).join(' ').toStdString();
        QTest::qWait(100);
        EXPECT_TRUE(other.isActiveWindow());
        EXPECT_FALSE(panel.isActiveWindow());
        panel.windowHandle()->hide();
        // Shown again before the window manager let go of it, the window
        // would lose its new states to the late withdrawal.
        ASSERT_TRUE(waitUntil([&] { return !isManaged(panel); }));
    }

    // A click hands it the keyboard; its keys then act.
    int saves = 0;
    panel.onSave = [&] { ++saves; };
    panel.windowHandle()->show();
    ASSERT_TRUE(windowExposed(&panel));
    const QPoint centre = panel.geometry().center();
    QProcess::execute(QStringLiteral("xdotool"),
        {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "1"});
    EXPECT_TRUE(waitUntil([&] { return panel.isActiveWindow(); }));
    QProcess::execute(QStringLiteral("xdotool"), {"key", "s"});
    EXPECT_TRUE(waitUntil([&] { return saves == 1; }));
}

// What the screen shows at `point`.
QColor shownAt(QPoint point)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, point.x(), point.y(), 1, 1).toImage().pixelColor(0, 0);
}

void clickAt(QPoint point)
{
    QProcess::execute(QStringLiteral("xdotool"),
        {"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

// A window filled with one colour.
class ColourWindow : public QWidget
{
public:
    ColourWindow(const QString &title, QColor colour)
    {
        setWindowTitle(title);
        QPalette palette;
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
        setAutoFillBackground(true);
    }
};

// A full-screen window that has the focus (a kiosk browser, a video, slides)
// is kept above every window the window manager manages: the card shows over
// it all the same, stays there when the user clicks that window again, and
// never takes its focus.
TEST(ThumbnailWiring, aCardShowsOverAFullScreenWindowWithoutTakingItsFocus)
{
    if (!WindowManager::isInstalled())
        GTEST_SKIP() << "openbox is not installed";
    WindowManager wm;
    ASSERT_TRUE(wm.start());
    const QColor kioskRed(200, 40, 40);
    ColourWindow kiosk(QStringLiteral("A kiosk"), kioskRed);
    kiosk.showFullScreen();
    ASSERT_TRUE(windowExposed(&kiosk));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(waitUntil([&] { return kiosk.geometry() == screen && shownAt(screen.center()) == kioskRed; }));
    clickAt(screen.center());
    ASSERT_TRUE(waitUntil([&] { return kiosk.isActiveWindow(); }));

    const QColor cardBlue(30, 60, 200);
    X11Compositor compositor;
    X11WindowHints hints;
    FloatingThumbnailPanelService service(compositor, hints);
    service.setContent(new ColourWindow(QString(), cardBlue));
    service.show(QPoint(20, 800), false);
    const QPoint inCard = service.panel()->geometry().center();
    EXPECT_TRUE(waitUntil([&] { return shownAt(inCard) == cardBlue; })) << shownAt(inCard).name().toStdString();
    EXPECT_TRUE(kiosk.isActiveWindow());

    // Another window, then the full-screen one again: raised back to the top
    // of what the window manager stacks.
    ColourWindow other(QStringLiteral("Another program"), Qt::white);
    other.setGeometry(600, 300, 300, 200);
    other.show();
    ASSERT_TRUE(windowExposed(&other));
    clickAt(other.geometry().center());
    ASSERT_TRUE(waitUntil([&] { return other.isActiveWindow(); }));
    clickAt(screen.center() + QPoint(400, 0));
    ASSERT_TRUE(waitUntil([&] { return kiosk.isActiveWindow(); }));
    ASSERT_TRUE(waitUntil([&] { return shownAt(other.geometry().center()) == kioskRed; }));
    EXPECT_EQ(shownAt(inCard), cardBlue);
}

} // namespace
} // namespace framelark::test
