#include "app/FramelarkApp.h"

#include "app/AppLogging.h"
#include "app/AppState.h"
#include "app/CommandLine.h"
#include "app/GlobalHotkeyService.h"
#include "app/HistoryPictureActions.h"
#include "app/MenuWindow.h"
#include "app/OnboardingService.h"
#include "app/OnboardingWindow.h"
#include "app/ServiceContainer.h"
#include "app/UpdateService.h"
#include "capture/CaptureManager.h"
#include "capture/PermissionService.h"
#include "editor/lifecycle/EditorCoordinator.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "history/HistoryCleanupService.h"
#include "history/HistoryCoordinator.h"
#include "history/HistorySettingsView.h"
#include "history/HistoryStorageService.h"
#include "ocr/OCRServiceProtocol.h"
#include "ocr/OCRSettings.h"
#include "ocr/OCRTextCapture.h"
#include "platform/DesktopPlatform.h"
#include "platform/DisplayLoss.h"
#include "platform/ImageCodec.h"
#include "platform/InstanceChannel.h"
#include "platform/Notifications.h"
#include "platform/SettingsWriter.h"
#include "platform/StoredSetting.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/CaptureShortcuts.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExporter.h"
#include "settings/OCRSettingsView.h"
#include "settings/PreferencesView.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <qcorotimer.h>

namespace framelark {

namespace {

// A save started just before the quit (a thumbnail's, the editor's render
// and write, or any file being written, such as a history picture saved
// anew) writes its file first; one that hangs holds the quit up only for a
// while. Past the quit the event loop no longer runs, so a save waiting on
// its render would never write, and the render would go on through the
// exit's teardown. A large picture takes a machine busy with other work
// several seconds to render and write (some 6 s for 5000x3500 at a load of
// 50 on 8 cores): the bound is for a save that hangs, well above that, and
// below the 30 s a start made during the quit waits for it.
//
// FRAMELARK_QUIT_SAVES_LIMIT_MS sets another bound, in milliseconds: the
// tests use it to end the program with a save still under way, which a
// healthy save never makes it do.
std::chrono::milliseconds runningSavesLimit()
{
    static const std::chrono::milliseconds limit = [] {
        bool ok = false;
        const int ms = qEnvironmentVariableIntValue("FRAMELARK_QUIT_SAVES_LIMIT_MS", &ok);
        return ok && ms >= 0 ? std::chrono::milliseconds(ms) : std::chrono::milliseconds(std::chrono::seconds(20));
    }();
    return limit;
}

// Set once the word on how to reach the program without a tray was shown.
const StoredSetting toldWithoutTray {"shell.toldWithoutTray", false};
// How long after the start a tray may still come up (the panel starting
// with the session) before the program says the desktop has none.
constexpr qint64 trayGraceMs = 6000;
// How much longer a tray may come up (a panel slow to start on a busy
// machine) and take back the word that there is none.
constexpr qint64 lateTrayMs = 60000;

bool savesRunning(const RunningWork &work)
{
    return work.count(RunningWork::Kind::save) > 0;
}

// The captures under way, asked to end (CaptureManager::endFlows), end
// before the program does: a flow left suspended would keep its overlay and
// the screen's picture to the end.
bool flowsRunning(const RunningWork &work)
{
    return work.count(RunningWork::Kind::flow) > 0;
}

// Said when the bound is reached with a file still being written: the file
// is not there, and the log says so.
void tellSavesLeftUnfinished(const RunningWork &work)
{
    if (savesRunning(work))
        qCWarning(lcApp, "A file was still being written after %g s; ending without it",
            double(runningSavesLimit().count()) / 1000);
}

// Ends the event loop once `app`'s saves and flows have ended, or the limit
// has passed (at once should `app` go meanwhile).
QCoro::Task<> exitAfterRunningSaves(QPointer<FramelarkApp> app)
{
    if (app && savesRunning(app->services().runningWork()))
        qCDebug(lcApp) << "Quitting once the running saves are written";
    QElapsedTimer waited;
    waited.start();
    while (app && (savesRunning(app->services().runningWork()) || flowsRunning(app->services().runningWork()))
        && !waited.hasExpired(runningSavesLimit().count())) {
        QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(10));
        co_await pause;
    }
    if (app)
        tellSavesLeftUnfinished(app->services().runningWork());
    QCoreApplication::exit(0);
}

// The X server went away under the program (it ended, or cut the program
// off): Qt ends the process right after this returns. The files being
// written are finished first, as at a quit; only the ends of the work on the
// workers are delivered, which is what carries a save from its render to its
// write and on to its end.
void finishSavesWithoutTheDisplay(const RunningWork &work)
{
    if (!savesRunning(work))
        return;
    qCWarning(lcApp) << "The X server is gone; finishing the files being written first";
    QElapsedTimer waited;
    waited.start();
    while (savesRunning(work) && !waited.hasExpired(runningSavesLimit().count())) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
        QThread::msleep(5);
    }
    tellSavesLeftUnfinished(work);
}

} // namespace

FramelarkApp::FramelarkApp(DesktopPlatform &platform, QObject *parent)
    : QObject(parent)
    , m_services(std::make_unique<ServiceContainer>(platform))
    , m_delegate(std::make_unique<AppDelegate>(m_services->updates(), dependencies()))
{
    qApp->setQuitOnLastWindowClosed(false);
    allowLargestPictures();

    m_services->permission().setRequestQuit([this] { return m_delegate->requestQuit(); });

    m_menuViewModel = std::make_unique<CaptureViewModel>(m_services->captureService());
    MenuBarView::Commands commands;
    commands.quit = [this] { m_delegate->requestQuit(); };
    commands.openPreferences = [this] { openPreferences(); };
    commands.toggleHistory = [this] { history().togglePanel(); };
    m_menu = std::make_unique<MenuBarView>(*m_menuViewModel, m_delegate->updateService(), commands,
        m_services->captureShortcuts(), m_services->detachedFlows());

    // The handler is the process's, and may outlive this root.
    setDisplayLossHandler([app = QPointer(this)] {
        if (app)
            finishSavesWithoutTheDisplay(app->services().runningWork());
    });
    m_termination = std::make_unique<TerminationSignal>([this] {
        qCDebug(lcApp) << "Terminated by the session; quitting";
        m_delegate->terminateForSession();
    });
}

FramelarkApp::~FramelarkApp()
{
    // The font database may be built only while the application object
    // exists (Qt ends the process otherwise): a quit that comes before the
    // worker began drops the building, one under way is waited for.
    m_fontWarmUp.clear();
    m_fontWarmUp.waitForDone();
    // Settings handed to the writer just before the quit reach the disk.
    m_services->flags().flush();
    m_services->permission().setRequestQuit({});
    m_menuWindow.reset();
    delete m_preferences;
    m_history.reset();
}

AppState &FramelarkApp::appState()
{
    return m_services->appState();
}

AppDelegate::Dependencies FramelarkApp::dependencies()
{
    AppDelegate::Dependencies d;
    d.installCaptureHandOver = [this] {
        CaptureManager &manager = m_services->captureManager();
        ServiceContainer &services = *m_services;
        manager.setThumbnails({[&services] { return services.thumbnails().hideAllTemporarily(); },
            [&services] { services.thumbnails().restoreHidden(); }});
        manager.setTextCapture(&m_services->textCapture());
        manager.setOnCaptureComplete([&services](const CaptureResult &result) { services.thumbnails().show(result); });
        manager.setScrollCapture(&m_services->scrollCapture(), &m_services->scrollControlPanel());
    };
    d.registerHotKeys = [this] {
        m_services->hotKeys().registerHotKeys(!m_keysInTrayNotice);
        // Every capture's overlay draws text, and the first text drawn builds
        // the font database (fontconfig reads its configuration and every
        // font's cache): a few hundred milliseconds that the first hot key
        // waited for on the main thread. Built now on a worker, while nobody
        // waits; the database is guarded for use from any thread.
        m_fontWarmUp.start([] {
            QFontDatabase::families();
            QFontDatabase::systemFont(QFontDatabase::FixedFont);
        });
    };
    d.cleanupExpiredHistory = [this] {
        ServiceContainer &services = *m_services;
        HistoryCleanupService::startCleanup(this, services.exportSettings(),
            [&services]() -> HistoryStorageService & { return services.historyStore(); });
    };
    d.checkPendingPermission = [this] { return m_services->permission().checkPendingPermission(); };
    d.onboarding = [this]() -> OnboardingService & { return m_services->onboarding(); };
    d.hasScreenAccess = [this] { return m_services->permission().hasScreenAccess(); };
    d.openOnboardingWindow = [this](std::function<void()> shown) { openOnboardingWindow(std::move(shown)); };
    d.isEditorVisible = [this] { return m_services->editor().isEditorVisible(); };
    d.requestEditorClose = [this](std::function<void(bool)> answered) {
        // The editor decides about its unsaved changes itself: it closes, or
        // asks the user, who may keep it.
        EditorCoordinator &editor = m_services->editor();
        editor.bringEditorToFront();
        editor.requestCloseThen(std::move(answered));
    };
    d.isHistoryPanelVisible = [this] { return m_history && m_history->isPanelVisible(); };
    d.closeHistoryPanel = [this] {
        if (m_history)
            m_history->closePanel();
    };
    d.terminate = [this] {
        // A later start runs once this one has ended, rather than handing
        // its request to a program that drops it.
        if (m_channel)
            m_channel->setQuitting();
        // A save dialog is a question, not a save: it closes, and its flow
        // ends before the quit looks for running saves.
        m_services->savePanels().close();
        m_services->captureManager().endFlows();
        QTimer::singleShot(0, this, [this] { exitAfterRunningSaves(this); });
    };
    d.currentTime = [] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; };
    return d;
}

HistoryCoordinator &FramelarkApp::history()
{
    // Made on first use: the store is opened (and locked) only when the
    // history is really wanted.
    if (m_history)
        return *m_history;
    ServiceContainer &services = *m_services;
    m_history = std::make_unique<HistoryCoordinator>(services.historyStore(),
        historyPictureActions(
            services.platform(), services.exportManager(), services.editor(), services.historyPictureReader()),
        services.flags());
    return *m_history;
}

PreferencesView *FramelarkApp::preferencesWindow() const
{
    return m_preferences;
}

void FramelarkApp::openPreferences()
{
    if (!m_preferences) {
        PreferencesView::Pages pages;
        pages.ocr = [this] {
            return new OCRSettingsView(
                m_services->ocrSettings(), [this] { return m_services->ocrService().supportedLanguages(); });
        };
        pages.history
            = [this] { return new HistorySettingsView(m_services->exportSettings(), m_services->historyStore()); };
        m_preferences = new PreferencesView(m_services->exportSettings(), m_delegate->updateService().updater(),
            m_services->wallpapers(), m_services->tilePictures(), m_services->captureShortcuts(), std::move(pages));
        // Each opening starts afresh on the first tab with the pages' own
        // state reset.
        m_preferences->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_preferences->show();
    m_preferences->raise();
    m_preferences->activateWindow();
}

void FramelarkApp::openOnboardingWindow(std::function<void()> shown)
{
    // A start that asked for a capture captures first: the welcome would be
    // in the picture, and would stand in the way of the selection.
    if (m_captureAskedAtStart) {
        m_afterCaptureAskedAtStart
            = [this, shown = std::move(shown)]() mutable { openOnboardingWindow(std::move(shown)); };
        return;
    }
    if (!m_onboarding) {
        PermissionService &permission = m_services->permission();
        m_onboarding = std::make_unique<OnboardingWindow>(
            permission, m_services->onboarding(), permission.screenAccess(), m_services->captureShortcuts());
    }
    connect(m_onboarding.get(), &OnboardingWindow::shownOnScreen, this, std::move(shown), Qt::SingleShotConnection);
    m_onboarding->open();
}

void FramelarkApp::start(std::optional<MenuBarItem::Command> request)
{
    using Command = MenuBarItem::Command;
    if (request == Command::captureRegion || request == Command::captureWindow || request == Command::captureFullscreen
        || request == Command::captureScroll || request == Command::captureOCR) {
        m_captureAskedAtStart = true;
        // The menu's view model runs the start's capture; it is the first
        // capture on it, so its end is the first time it stops capturing.
        m_captureAtStartEnded
            = connect(m_menuViewModel.get(), &CaptureViewModel::isCapturingChanged, this, [this](bool capturing) {
                  if (capturing)
                      return;
                  disconnect(m_captureAtStartEnded);
                  m_captureAskedAtStart = false;
                  if (auto after = std::exchange(m_afterCaptureAskedAtStart, {}))
                      after();
              });
    }
    // Without a tray, the word on how to reach the program also says which
    // capture keys work: one notice, rather than one naming a key another
    // program holds and then one saying they all capture.
    const bool tellWithoutTray
        = !QSystemTrayIcon::isSystemTrayAvailable() && !toldWithoutTray.valueIn(m_services->flags(), lcApp());
    m_keysInTrayNotice = tellWithoutTray;
    // The hot keys first: one pressed while the tray comes up is kept for
    // the program, not lost.
    m_delegate->applicationDidFinishLaunching();
    m_trayIcon = std::make_unique<TrayIcon>(m_menu->menu(), m_menu->pointerMenu());
    m_menu->syncMenu();
    QApplication::setWindowIcon(m_trayIcon->shownIcon());
    m_trayIcon->show();
    // The desktop's picture is asked for now, on a thread of its own, so that
    // no editor waits for the desktop's tools; and again as soon as the
    // screens change, once Qt has taken the change in.
    SystemWallpaperDiscovery &wallpapers = m_services->wallpapers();
    wallpapers.lookUp();
    const auto lookUpAgain = [&wallpapers] { wallpapers.lookUp(); };
    connect(qApp, &QGuiApplication::screenAdded, this, lookUpAgain, Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::screenRemoved, this, lookUpAgain, Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, lookUpAgain, Qt::QueuedConnection);
    m_channel = std::make_unique<InstanceChannel>();
    const bool listening = m_channel->listen([this](const QString &request) {
        // An option's name, or none for the window with the menu's entries;
        // anything else is refused.
        const std::optional<MenuBarItem::Command> command = CommandLine::commandNamed(request);
        if (!command && !request.isEmpty())
            return false;
        QTimer::singleShot(0, this, [this, command] { handleRequest(command); });
        return true;
    });
    if (!listening)
        m_services->platform().notifications().post(tr("Framelark Cannot Be Reached"),
            tr("Starting Framelark again will not reach this one, so it opens no menu and takes no options: %1 (%2). "
               "The capture keys work as before.")
                .arg(InstanceChannel::defaultSocketPath(), m_channel->listenError()));
    if (tellWithoutTray)
        judgeTrayLater();
    if (request)
        handleRequest(request);
}

void FramelarkApp::handleRequest(std::optional<MenuBarItem::Command> command)
{
    // A start asks to see the history: whether it is already open (perhaps
    // behind another window) is not for the user to know. The menu's entry
    // toggles it.
    if (command == MenuBarItem::Command::toggleHistory) {
        history().showPanel();
        return;
    }
    if (command) {
        m_menu->choose(*command);
        return;
    }
    if (!m_menuWindow)
        m_menuWindow = std::make_unique<MenuWindow>(*m_menu);
    m_menuWindow->open();
}

void FramelarkApp::judgeTrayLater()
{
    // Started with the session, the program often comes up before the panel
    // that holds the tray: its icon docks there by itself a moment later,
    // and there is nothing to tell. Only a desktop still without a tray once
    // the session has had that moment hears how to reach the program; a
    // panel later still (a busy machine) takes that word back as it comes.
    auto *watch = new QTimer(this);
    watch->setInterval(250);
    QElapsedTimer waited;
    waited.start();
    connect(watch, &QTimer::timeout, this, [this, watch, waited] {
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            watch->deleteLater();
            if (m_trayNotice.posted) {
                qCDebug(lcApp) << "A tray came up after the notice that there is none; the notice is taken back";
                takeBackWhereToFindTheProgram();
            } else {
                qCDebug(lcApp) << "A tray came up after the start; the icon docks there";
            }
            // The keys another program holds, which that notice would have
            // named, are told on their own.
            m_keysInTrayNotice = false;
            m_services->hotKeys().tellKeysInUse();
            return;
        }
        if (waited.elapsed() < trayGraceMs)
            return;
        if (!m_trayNotice.posted) {
            tellWhereToFindTheProgram();
            // Looked for less often from now on.
            watch->setInterval(1000);
        } else if (waited.elapsed() >= trayGraceMs + lateTrayMs) {
            watch->deleteLater();
        }
    });
    watch->start();
}

void FramelarkApp::tellWhereToFindTheProgram()
{
    // Once for good, once a notification service has taken it: a desktop
    // without a tray stays without one, and the menu's entries are always a
    // start away. Without a service nobody saw it, and the next start says
    // it again.
    m_trayNotice.posted = true;
    m_services->platform().notifications().post(tr("Framelark is running"),
        tr("This desktop has no tray for its icon. Start Framelark again (from the application menu) to open its "
           "menu: captures, Screenshot History, Preferences and Quit. ")
            + m_services->hotKeys().keysSentence(),
        [app = QPointer<FramelarkApp>(this)](std::optional<quint32> taken) {
            // An answer after the quit is dropped, and the next start says
            // it again.
            if (!taken || !app)
                return;
            if (app->m_trayNotice.takenBack) {
                app->m_services->platform().notifications().withdraw(*taken);
                return;
            }
            app->m_trayNotice.shownAs = taken;
            // Stored beside the program's other flags, by their writer: on the
            // shared pool it could wait behind long work, and race their
            // writes of the same file.
            app->m_services->flags().write({toldWithoutTray.entry(true)});
        });
}

void FramelarkApp::takeBackWhereToFindTheProgram()
{
    // The notice was wrong: it leaves the screen (or, not yet answered, as
    // soon as it is), and counts as never given, so that a start on a
    // desktop really without a tray says it.
    m_trayNotice.takenBack = true;
    if (const std::optional<quint32> shown = std::exchange(m_trayNotice.shownAs, std::nullopt)) {
        m_services->platform().notifications().withdraw(*shown);
        m_services->flags().write({{QLatin1String(toldWithoutTray.key), QVariant()}});
    }
}

} // namespace framelark
