/*
 * Builds and owns the program's services, wiring each to the desktop platform and to the others.
 * Most are made in the constructor's initializer list; C++ initializes members in their
 * declaration order, not the list's, so each service may be handed only members declared before
 * it. History storage, floating thumbnails, global hot keys and the onboarding service are made on
 * first request and kept afterwards. Getters hand out references, often through protocol
 * interfaces, to objects that live as long as the container.
 */
#include "app/ServiceContainer.h"

#include "app/AppState.h"
#include "app/GlobalHotkeyService.h"
#include "app/OnboardingService.h"
#include "app/UpdateService.h"
#include "capture/CaptureManager.h"
#include "capture/DesktopCapture.h"
#include "capture/PermissionService.h"
#include "capture/RegionSelectorCoordinator.h"
#include "capture/ScreenCaptureService.h"
#include "capture/WindowCaptureService.h"
#include "capture/WindowPickerCoordinator.h"
#include "editor/lifecycle/DocumentResources.h"
#include "editor/lifecycle/EditorStateManager.h"
#include "editor/panel/BlurPreviewCache.h"
#include "editor/plugins/PluginRegistry.h"
#include "editor/window/EditorWindowCoordinator.h"
#include "history/HistoryStorageService.h"
#include "ocr/OCRNotificationService.h"
#include "ocr/OCRResultAlertCoordinator.h"
#include "ocr/OCRService.h"
#include "ocr/OCRSettings.h"
#include "ocr/OCRTextCapture.h"
#include "ocr/PiiDetectionService.h"
#include "platform/Clipboard.h"
#include "platform/DesktopPlatform.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Notifications.h"
#include "platform/SerialWorker.h"
#include "platform/SettingsWriter.h"
#include "platform/SystemDesktopPictures.h"
#include "platform/SystemWallpaperDiscovery.h"
#include "platform/TesseractTextRecognizer.h"
#include "platform/UnavailableUpdater.h"
#include "scroll/ScrollCaptureControlPanel.h"
#include "scroll/ScrollCaptureOverlayManager.h"
#include "scroll/ScrollCaptureService.h"
#include "settings/CaptureShortcuts.h"
#include "settings/ExportManager.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"
#include "settings/FileExporter.h"
#include "thumbnail/DesktopThumbnailScreens.h"
#include "thumbnail/ExportThumbnailSettings.h"
#include "thumbnail/FloatingThumbnailCoordinator.h"
#include "thumbnail/ManagerThumbnailExport.h"
#include "thumbnail/StoreThumbnailHistory.h"
#include "thumbnail/ThumbnailFileStore.h"

#include <QCoreApplication>
#include <QSettings>

namespace framelark {

namespace {

// The capture services and selection overlays over the desktop's parts.
std::shared_ptr<DesktopCapture> desktopCapture(DesktopPlatform &platform)
{
    DisplayCapture &display = platform.displayCapture();
    const Screens &screens = platform.screens();
    OwnWindows &ownWindows = platform.ownWindows();
    // The overlay session is moved into the struct, but the reference taken here stays valid.
    // Moving a unique_ptr moves only the pointer, so the region selector and the window picker
    // share the one session the struct now owns.
    auto overlays = std::make_unique<OverlaySession>();
    OverlaySession &slot = *overlays;
    // Designated initializers must follow the struct's member order, and they are evaluated in
    // that order. The display, screens and own windows fetched above are shared by every service
    // in it.
    return std::make_shared<DesktopCapture>(DesktopCapture {
        .displayCapture = display,
        .screens = screens,
        .notifications = platform.notifications(),
        .ownWindows = ownWindows,
        .screenService = std::make_unique<ScreenCaptureService>(display, screens, ownWindows),
        .windowService = std::make_unique<WindowCaptureService>(platform.windows()),
        .overlays = std::move(overlays),
        .regionSelector = std::make_unique<RegionSelectorCoordinator>(
            screens, display, ownWindows, slot, platform.overlaySurfaces(), platform.keyEventPointers()),
        .windowPicker = std::make_unique<WindowPickerCoordinator>(
            screens, display, platform.windows(), ownWindows, slot, platform.overlaySurfaces()),
    });
}

// The user's Framelark configuration file, in QSettings::NativeFormat.
QString userSettingsFile()
{
    // A temporary QSettings is built only to learn the path of the native-format, user-scope file
    // for organisation and application Framelark. SettingsWriter then opens that path.
    return QSettings(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Framelark"), QStringLiteral("Framelark"))
        .fileName();
}

EditorWindowCoordinator::Services editorServices(DesktopPlatform &platform, ExportSettings &settings,
    ExportManager &exports, Randomness &randomness, DocumentResources &resources, FileExporter::Shared writers,
    SystemWallpaperDiscovery &wallpapers, BlurPreviewCache &blurPreviews, PluginRegistry &plugins,
    AutoRedaction::Services redaction)
{
    ClipboardExporter &clipboard = exports.clipboardExporter();
    EditorWindowCoordinator::Services services;
    // makeStore captures the settings, clipboard, randomness and resources by reference and the
    // writers by value. The references name objects held outside this function, so every store it
    // makes depends on them living on.
    services.makeStore
        = [&settings, &clipboard, &randomness, &resources, writers](EditorStateManager::Prepared document) {
              return std::make_shared<EditorStateManager>(
                  std::move(document), settings, clipboard, randomness, resources, writers);
          };
    services.documentDefaults = [&settings] { return settings.documentDefaults(); };
    services.sounds = &platform.eventSounds();
    // Closing an editor that copied its picture lets the export manager confirm the copy.
    services.copiedOnClose = [&exports] { exports.confirmCopy(); };
    services.wallpapers = &wallpapers;
    services.blurPreviews = &blurPreviews;
    services.plugins = &plugins;
    services.autoRedaction = redaction;
    return services;
}

} // namespace

// m_flags, the settings writer, is shared by the updater, permission, OCR settings and export
// settings. The export settings read the wallpaper through a lambda over m_wallpapers each time
// they ask. The file exporter and the editor both get fileWriters(), which point at the same
// running-work and save-panel objects. m_detachedFlows posts its messages through the platform's
// notifications.
ServiceContainer::ServiceContainer(DesktopPlatform &platform)
    : m_platform(platform)
    , m_detachedFlows(
          [&platform](const QString &summary, const QString &body) { platform.notifications().post(summary, body); },
          &m_runningWork)
    , m_flags(std::make_unique<SettingsWriter>(userSettingsFile(), QSettings::NativeFormat))
    , m_documentResources(std::make_unique<DocumentResources>())
    , m_blurPreviews(std::make_unique<BlurPreviewCache>())
    , m_plugins(std::make_unique<PluginRegistry>())
    , m_updates(std::make_unique<UpdateService>(std::make_unique<UnavailableUpdater>(*m_flags)))
    , m_appState(std::make_unique<AppState>())
    , m_permission(std::make_unique<PermissionService>(platform.screenAccess(), *m_flags))
    , m_captureShortcuts(std::make_unique<CaptureShortcuts>())
    , m_captureManager(std::make_unique<CaptureManager>(
          CaptureManager::desktopDependencies(desktopCapture(platform), *m_permission, m_runningWork)))
    , m_recognizer(std::make_unique<TesseractTextRecognizer>())
    , m_ocrSettings(std::make_unique<OCRSettings>(*m_flags))
    , m_ocrService(std::make_unique<OCRService>(*m_recognizer, *m_ocrSettings))
    , m_piiDetection(std::make_unique<PiiDetectionService>(PiiDetectionService::phoneRegions()))
    , m_desktopPictures(std::make_unique<SystemDesktopPictures>())
    , m_wallpapers(std::make_unique<SystemWallpaperDiscovery>(*m_desktopPictures, platform.screens()))
    , m_exportSettings(std::make_unique<ExportSettings>(
          m_flags.get(), [wallpapers = m_wallpapers.get()] { return wallpapers->currentWallpaper(); }))
    , m_fileWriter(std::make_unique<FileExporter>(fileWriters()))
    , m_fileExport(std::make_unique<FileExportService>(*m_exportSettings, *m_fileWriter))
    , m_exportManager(std::make_unique<ExportManager>(
          *m_exportSettings, *m_fileExport, platform.clipboard(), platform.notifications(), platform.workspace()))
    , m_editor(std::make_unique<EditorWindowCoordinator>(
          editorServices(platform, *m_exportSettings, *m_exportManager, m_randomness, *m_documentResources,
              fileWriters(), *m_wallpapers, *m_blurPreviews, *m_plugins, {m_recognizer.get(), m_piiDetection.get()})))
    , m_scrollOverlay(std::make_unique<ScrollCaptureOverlayManager>(platform.screens(), platform.compositor()))
    , m_scrollControlPanel(std::make_unique<ScrollCaptureControlPanel>(
          platform.screens(), platform.compositor(), [&platform] { return platform.makeGlobalHotKeys(); }))
    , m_scrollCapture(std::make_unique<ScrollCaptureService>(
          ScrollCaptureService::desktopDependencies(platform, *m_scrollOverlay, *m_scrollControlPanel)))
    , m_textResults(std::make_unique<OCRResultAlertCoordinator>(platform.clipboard()))
    , m_textNotifications(std::make_unique<OCRNotificationService>(platform.notifications()))
    , m_textCapture(std::make_unique<OCRTextCapture>(
          *m_ocrService, *m_ocrSettings, platform.clipboard(), *m_textResults, *m_textNotifications))
{
    // This runs in the body, so every member above is already built when the history-picture
    // reader is made.
    makeSerialWorker(m_historyPictureReader, QStringLiteral("HistoryPictures"));
}

ServiceContainer::~ServiceContainer() = default;

FileExporter::Shared ServiceContainer::fileWriters()
{
    // These are pointers, not copies: every FileExporter::Shared made here refers to the
    // container's own running-work and save-panel objects.
    return {&m_runningWork, &m_savePanels};
}

OCRServiceProtocol &ServiceContainer::ocrService() const
{
    return *m_ocrService;
}

PiiDetectionServiceProtocol &ServiceContainer::piiDetectionService() const
{
    return *m_piiDetection;
}

TilePictures &ServiceContainer::tilePictures() const
{
    // The tile pictures are part of the document resources, so they are shared with the editor
    // stores that receive those resources.
    return m_documentResources->tiles;
}

ExportServiceProtocol &ServiceContainer::exportService() const
{
    return *m_exportManager;
}

HistoryStorageService &ServiceContainer::historyStore()
{
    // The store is made on the first call and reused. The root path and notifications are fixed
    // then, but historyEnabled is a lambda, so switching history in the export settings takes
    // effect without remaking the store.
    if (!m_historyStore) {
        HistoryStorageService::Options options;
        options.rootPath = HistoryStorageService::defaultRootPath();
        ExportSettings &settings = *m_exportSettings;
        options.historyEnabled = [&settings] { return settings.historyEnabled(); };
        options.notifications = &m_platform.notifications();
        m_historyStore = std::make_unique<HistoryStorageService>(std::move(options));
        // Its last writes reach the disk before the program's end.
        HistoryStorageService *store = m_historyStore.get();
        // Without a QCoreApplication no flush is connected. The connection has the store as its
        // context, so it ends when the store is destroyed.
        if (auto *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, store, [store] { store->flush(); });
    }
    return *m_historyStore;
}

// Holds the adapters the thumbnail coordinator receives pointers to, so they live exactly as long
// as the coordinator in the same object. files is built from settings, which works only because
// settings is declared first.
struct ServiceContainer::Thumbnails {
    // Building this also creates the history store if it does not exist yet, through
    // historyStore().
    Thumbnails(ServiceContainer &services)
        : settings(services.exportSettings())
        , exporter(services.exportManager())
        , history(services.historyStore())
        , screens(services.platform().screens())
        , files(settings)
    {
        ThumbnailServices parts;
        parts.exportService = &exporter;
        parts.settings = &settings;
        parts.history = &history;
        parts.editor = &services.editor();
        parts.workspace = &services.platform().workspace();
        parts.clipboard = &services.platform().clipboard();
        parts.ownWindows = &services.platform().ownWindows();
        parts.compositor = &services.platform().compositor();
        parts.windowHints = &services.platform().windowHints();
        parts.flags = &services.flags();
        parts.running = &services.runningWork();
        parts.screens = &screens;
        parts.files = &files;
        // coordinator is declared last, so it is destroyed first, before the adapters it points
        // at.
        coordinator = std::make_unique<FloatingThumbnailCoordinator>(parts);
    }

    ExportThumbnailSettings settings;
    ManagerThumbnailExport exporter;
    StoreThumbnailHistory history;
    DesktopThumbnailScreens screens;
    ThumbnailFileStore files;
    std::unique_ptr<FloatingThumbnailCoordinator> coordinator;
};

FloatingThumbnailCoordinator &ServiceContainer::thumbnails()
{
    // Made on the first call; later calls return the same coordinator.
    if (!m_thumbnails)
        m_thumbnails = std::make_unique<Thumbnails>(*this);
    return *m_thumbnails->coordinator;
}

// Callers get the capture manager only through its protocol interface.
CaptureServiceProtocol &ServiceContainer::captureService() const
{
    return *m_captureManager;
}

ScrollCaptureServiceProtocol &ServiceContainer::scrollCaptureService() const
{
    return *m_scrollCapture;
}

PermissionServiceProtocol &ServiceContainer::permissionService() const
{
    return *m_permission;
}

GlobalHotkeyService &ServiceContainer::hotKeys()
{
    if (!m_hotKeys) {
        // The hot-key source and the service are made together on the first call. The access check
        // and the alert go in as lambdas, so access is read each time the service calls them
        // rather than being fixed here.
        m_keys = m_platform.makeGlobalHotKeys();
        PermissionService &permission = *m_permission;
        m_hotKeys = std::make_unique<GlobalHotkeyService>(*m_keys, *m_captureManager,
            GlobalHotkeyService::Permission {[&permission] { return permission.hasScreenAccess(); },
                [&permission] { permission.showPermissionAlert(); }},
            *m_captureShortcuts, m_platform.notifications(), m_detachedFlows);
    }
    return *m_hotKeys;
}

OnboardingService &ServiceContainer::onboarding()
{
    // Its first reading may clear the flags: access lost since the first run.
    if (!m_onboarding) {
        // The access check is passed as a lambda over the permission service, so the onboarding
        // service reads the access current at each call.
        PermissionService &permission = *m_permission;
        m_onboarding
            = std::make_unique<OnboardingService>(*m_flags, [&permission] { return permission.hasScreenAccess(); });
    }
    return *m_onboarding;
}

} // namespace framelark
