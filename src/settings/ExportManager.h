#pragma once

#include "settings/ClipboardExporter.h"
#include "settings/ExportServiceProtocol.h"

#include <QObject>

namespace framelark {

class Clipboard;
class ExportSettingsProtocol;
class FileExportService;
class Notifications;
class Workspace;

// Saves and copies pictures as the user's settings say, and confirms it with
// a notification. Files are written through the file-export service, the
// clipboard through a writer of its own. Lives on the main thread; its
// operations await the writers, so several can be under way at once while
// their writes run one after another.
//
// Operations throw ExportError.
class ExportManager : public QObject, public ExportServiceProtocol
{
    Q_OBJECT
public:
    ExportManager(ExportSettingsProtocol &settings, FileExportService &files, Clipboard &clipboard,
        Notifications &notifications, Workspace &workspace, QObject *parent = nullptr);
    ~ExportManager() override;

    // Writes the picture into the save folder under a generated name (a file
    // already there is kept: the new one gets "_1", "_2", ... before its
    // extension), posts "Screenshot Saved" and opens the file when the
    // settings ask for it. Returns the file written. No format: the default.
    QCoro::Task<QUrl> quickSave(QImage image, std::optional<ImageFormat> format = std::nullopt) override;
    // Asks where to save, starting in the save folder and proposing a
    // generated name, and writes the picture there; opens it when the settings
    // ask for it. None when the user cancels. Posts nothing.
    QCoro::Task<std::optional<QUrl>> saveAs(QImage image, std::optional<ImageFormat> format = std::nullopt) override;
    // Puts the picture on the clipboard and posts "Copied to Clipboard".
    QCoro::Task<void> copyToClipboard(QImage image) override;
    // Puts the picture stored in the file on the clipboard and posts "Copied
    // to Clipboard"; ExportError::fileLoadFailed when it holds no picture.
    QCoro::Task<void> copyFileToClipboard(QUrl file) override;
    // Shows a desktop notification; never fails towards the caller.
    void postNotification(const QString &title, const QString &body) override;

    // The clipboard writer, for callers that want no notification (they post
    // their own through postNotification when they want one).
    ClipboardExporter &clipboardExporter() { return m_clipboardExporter; }
    // Posts "Copied to Clipboard" when the settings ask for notifications,
    // as every copy of the program says it.
    void confirmCopy();

private:
    ClipboardExporter m_clipboardExporter;
    ExportSettingsProtocol &m_settings;
    FileExportService &m_files;
    Notifications &m_notifications;
    Workspace &m_workspace;
};

} // namespace framelark
