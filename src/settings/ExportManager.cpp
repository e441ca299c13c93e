/*
 * Carries out saves and copies for the application. File writes go through the file-export
 * service, and clipboard copies go through the manager's own ClipboardExporter. After each one,
 * the settings decide whether to notify the user and open the result. Each operation is a
 * coroutine that awaits its writer before reading the settings, and exceptions thrown by the
 * writers reach the caller.
 */
#include "settings/ExportManager.h"

#include "platform/Clipboard.h"
#include "platform/Notifications.h"
#include "platform/Workspace.h"
#include "settings/ExportError.h"
#include "settings/ExportSettings.h"
#include "settings/FileExportService.h"
#include "settings/FileExporter.h"

#include <QFileInfo>

namespace framelark {

ExportManager::ExportManager(ExportSettingsProtocol &settings, FileExportService &files, Clipboard &clipboard,
    Notifications &notifications, Workspace &workspace, QObject *parent)
    : QObject(parent)
    , m_clipboardExporter(clipboard)
    , m_settings(settings)
    , m_files(files)
    , m_notifications(notifications)
    , m_workspace(workspace)
{ }

ExportManager::~ExportManager() = default;

QCoro::Task<QUrl> ExportManager::quickSave(QImage image, std::optional<ImageFormat> format)
{
    auto writing = m_files.saveToFolder(std::move(image), format);
    const QUrl written = co_await std::move(writing);

    // Read after the write: a change made meanwhile applies to this save.
    if (m_settings.showNotificationOnSave())
        postNotification(QStringLiteral("Screenshot Saved"), QFileInfo(written.toLocalFile()).fileName());
    if (m_settings.openAfterSave())
        m_workspace.openUrl(written);
    co_return written;
}

QCoro::Task<std::optional<QUrl>> ExportManager::saveAs(QImage image, std::optional<ImageFormat> format)
{
    // Without a format, the settings' default is used both for the proposed name and for the
    // dialog. The format the user ends with comes back in the target.
    const ImageFormat chosen = format.value_or(m_settings.defaultFormat());
    auto asking = m_files.writer().showSavePanel(m_settings.generateFilename(chosen), chosen, m_settings.saveFolder());
    const std::optional<FileExporter::SaveTarget> target = co_await std::move(asking);
    // A cancelled dialog returns none and writes nothing.
    if (!target)
        co_return std::nullopt;

    // The dialog has already asked before replacing an existing file; the
    // file is written in the format its name asks for.
    auto writing = m_files.saveToFile(std::move(image), target->url, target->format);
    const QUrl written = co_await std::move(writing);
    if (m_settings.openAfterSave())
        m_workspace.openUrl(written);
    co_return written;
}

QCoro::Task<void> ExportManager::copyToClipboard(QImage image)
{
    auto copying = m_clipboardExporter.copyToClipboard(std::move(image));
    co_await std::move(copying);
    // The confirmation comes only after the copy succeeds; a thrown ExportError skips it.
    confirmCopy();
}

QCoro::Task<void> ExportManager::copyFileToClipboard(QUrl file)
{
    auto reading = m_files.writer().read(file);
    const std::optional<QImage> image = co_await std::move(reading);
    // A file that cannot be read as a picture becomes fileLoadFailed carrying its URL, before the
    // clipboard is touched.
    if (!image)
        throw ExportError::fileLoadFailed(file);
    auto copying = m_clipboardExporter.copyToClipboard(*image);
    co_await std::move(copying);
    confirmCopy();
}

void ExportManager::confirmCopy()
{
    // The notify-on-save setting also governs this copy confirmation.
    if (m_settings.showNotificationOnSave())
        postNotification(QStringLiteral("Copied to Clipboard"), QStringLiteral("Screenshot copied successfully"));
}

void ExportManager::postNotification(const QString &title, const QString &body)
{
    m_notifications.post(title, body);
}

} // namespace framelark
