#pragma once

#include "capture/DetachedFlow.h"
#include "core/RunningWork.h"
#include "platform/SystemRandomness.h"
#include "settings/FileExporter.h"

#include <QThreadPool>

#include <memory>

namespace framelark {

class AppState;
class BlurPreviewCache;
class CaptureManager;
class CaptureServiceProtocol;
class CaptureShortcuts;
class DesktopPictures;
class DesktopPlatform;
struct DocumentResources;
class EditorWindowCoordinator;
class ExportManager;
class ExportServiceProtocol;
class ExportSettings;
class FileExportService;
class FloatingThumbnailCoordinator;
class GlobalHotKeys;
class GlobalHotkeyService;
class HistoryStorageService;
class OCRNotificationService;
class OCRResultAlertCoordinator;
class OCRService;
class OCRServiceProtocol;
class OCRSettings;
class OCRTextCapture;
class OnboardingService;
class PermissionService;
class PermissionServiceProtocol;
class PiiDetectionService;
class PiiDetectionServiceProtocol;
class PluginRegistry;
class ScrollCaptureControlPanel;
class ScrollCaptureOverlayManager;
class ScrollCaptureService;
class ScrollCaptureServiceProtocol;
class SettingsWriter;
class SystemWallpaperDiscovery;
class TesseractTextRecognizer;
class TilePictures;
class UpdateService;

// The program's long-lived parts, made from the desktop platform the start
// hands to the program's root, and handed to each other here, each through
// its constructor: the one place that knows how the program is put
// together. Most parts are made with the container; those whose first use
// does something of its own (holding the hot keys, reading the first-run
// flags, opening and locking the history store, and the cards that record
// into it) are made when first asked for. Everything goes with the container, the latest made first.
// Main thread only.
class ServiceContainer
{
public:
    explicit ServiceContainer(DesktopPlatform &platform);
    ~ServiceContainer();
    ServiceContainer(const ServiceContainer &) = delete;
    ServiceContainer &operator=(const ServiceContainer &) = delete;

    DesktopPlatform &platform() const { return m_platform; }

    CaptureServiceProtocol &captureService() const;
    ExportServiceProtocol &exportService() const;
    ExportManager &exportManager() const { return *m_exportManager; }
    PermissionServiceProtocol &permissionService() const;
    ExportSettings &exportSettings() const { return *m_exportSettings; }
    FileExportService &fileExportService() const { return *m_fileExport; }
    // The desktop's pictures of its screens, for backgrounds.
    SystemWallpaperDiscovery &wallpapers() const { return *m_wallpapers; }
    // The picture tiles' pictures, kept for the Background page and the
    // editor's side panel alike.
    TilePictures &tilePictures() const;
    // The one editor window's owner.
    EditorWindowCoordinator &editor() const { return *m_editor; }
    ScrollCaptureServiceProtocol &scrollCaptureService() const;
    ScrollCaptureService &scrollCapture() const { return *m_scrollCapture; }
    // The Done / Cancel bar a scrolling capture shows.
    ScrollCaptureControlPanel &scrollControlPanel() const { return *m_scrollControlPanel; }
    OCRServiceProtocol &ocrService() const;
    OCRSettings &ocrSettings() const { return *m_ocrSettings; }
    // The text capture's recogniser, result panel, clipboard and notices.
    OCRTextCapture &textCapture() const { return *m_textCapture; }
    PiiDetectionServiceProtocol &piiDetectionService() const;

    CaptureManager &captureManager() const { return *m_captureManager; }
    PermissionService &permission() const { return *m_permission; }
    UpdateService &updates() const { return *m_updates; }
    AppState &appState() const { return *m_appState; }
    // The saves and flows under way, which the quit waits for.
    const RunningWork &runningWork() const { return m_runningWork; }
    RunningWork &runningWork() { return m_runningWork; }
    // The save dialogs of every file writer of the program.
    FileExporter::SavePanels &savePanels() { return m_savePanels; }
    // A flow nobody awaits (a hot key's, a menu entry's) ends here; its
    // failure is told in a desktop notification.
    const DetachedFlow &detachedFlows() const { return m_detachedFlows; }
    // Which capture keys the program holds; the hot keys tell it.
    CaptureShortcuts &captureShortcuts() const { return *m_captureShortcuts; }
    // The program's one writer of its settings file, which every part that
    // keeps settings (the export and editor settings, the first run, the
    // screen access, the cards' tip, the history panel's frame, the
    // updates, the text recognition, the tray notice) reads and stores
    // through: a value stored reads back at once and reaches the file off
    // the main thread.
    SettingsWriter &flags() const { return *m_flags; }
    GlobalHotkeyService &hotKeys();
    OnboardingService &onboarding();
    // The capture history in the user's data folder.
    HistoryStorageService &historyStore();
    // The floating cards every finished capture becomes.
    FloatingThumbnailCoordinator &thumbnails();
    // Reads the history's pictures, one at a time, off the main thread; the
    // program's end waits for the one under way.
    QThreadPool &historyPictureReader() { return m_historyPictureReader; }

private:
    // What every file writer the container makes shares.
    FileExporter::Shared fileWriters();

    DesktopPlatform &m_platform;
    // Made before every part that counts in it, and gone after them.
    RunningWork m_runningWork;
    // Kept from one Save As to the next, and ended last: the writers that
    // ask with them, and the windows they serve, are gone first.
    FileExporter::SavePanels m_savePanels;
    DetachedFlow m_detachedFlows;
    // Made first, while memory is plenty, and gone last: every part that
    // hands it flags is gone before it waits for them.
    std::unique_ptr<SettingsWriter> m_flags;
    // The keys of the redactions' noise.
    SystemRandomness m_randomness;
    // What every document the editor opens shares, kept for the program's
    // life: decoded wallpapers, analysed pictures, the developer trace.
    std::unique_ptr<DocumentResources> m_documentResources;
    // The editor's previews of blurred backgrounds, also kept for its life.
    std::unique_ptr<BlurPreviewCache> m_blurPreviews;
    // The editor's tool plug-ins.
    std::unique_ptr<PluginRegistry> m_plugins;
    std::unique_ptr<UpdateService> m_updates;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<PermissionService> m_permission;
    std::unique_ptr<CaptureShortcuts> m_captureShortcuts;
    std::unique_ptr<CaptureManager> m_captureManager;
    // One recogniser whose engines serve every reader of text.
    std::unique_ptr<TesseractTextRecognizer> m_recognizer;
    std::unique_ptr<OCRSettings> m_ocrSettings;
    std::unique_ptr<OCRService> m_ocrService;
    std::unique_ptr<PiiDetectionService> m_piiDetection;
    std::unique_ptr<DesktopPictures> m_desktopPictures;
    std::unique_ptr<SystemWallpaperDiscovery> m_wallpapers;
    std::unique_ptr<ExportSettings> m_exportSettings;
    std::unique_ptr<FileExporter> m_fileWriter;
    std::unique_ptr<FileExportService> m_fileExport;
    std::unique_ptr<ExportManager> m_exportManager;
    std::unique_ptr<EditorWindowCoordinator> m_editor;
    std::unique_ptr<ScrollCaptureOverlayManager> m_scrollOverlay;
    std::unique_ptr<ScrollCaptureControlPanel> m_scrollControlPanel;
    std::unique_ptr<ScrollCaptureService> m_scrollCapture;
    std::unique_ptr<OCRResultAlertCoordinator> m_textResults;
    std::unique_ptr<OCRNotificationService> m_textNotifications;
    std::unique_ptr<OCRTextCapture> m_textCapture;
    std::unique_ptr<OnboardingService> m_onboarding;
    std::unique_ptr<GlobalHotKeys> m_keys;
    std::unique_ptr<GlobalHotkeyService> m_hotKeys;
    std::unique_ptr<HistoryStorageService> m_historyStore;
    QThreadPool m_historyPictureReader;
    // The cards with the adapters they see the settings, exports, history
    // and screens through.
    struct Thumbnails;
    std::unique_ptr<Thumbnails> m_thumbnails;
};

} // namespace framelark
