/*
 * Turns the export settings into file writes. saveToFolder picks the format, builds a target in
 * the save folder and writes with the stored JPEG quality, keeping any existing file. saveToFile
 * writes to the given file. Each awaits the writer's task and passes on its result or its error.
 */
#include "settings/FileExportService.h"

#include "settings/ExportError.h"
#include "settings/ExportSettings.h"
#include "settings/FileExporter.h"

#include <QDir>

namespace framelark {

FileExportService::FileExportService(ExportSettingsProtocol &settings, FileExporter &writer)
    : m_settings(settings)
    , m_writer(writer)
{ }

QCoro::Task<QUrl> FileExportService::saveToFolder(QImage image, std::optional<ImageFormat> format)
{
    // With no format given, the default one is used, both for encoding and for the generated
    // name's extension.
    const ImageFormat chosen = format.value_or(m_settings.defaultFormat());
    const QUrl target = saveFolderTarget(m_settings, chosen);
    auto writing
        = m_writer.write(std::move(image), target, chosen, m_settings.jpegQuality(), FileExporter::ExistingFile::keep);
    co_return co_await std::move(writing);
}

QCoro::Task<QUrl> FileExportService::saveToFile(QImage image, QUrl file, ImageFormat format)
{
    auto writing = m_writer.write(std::move(image), std::move(file), format, m_settings.jpegQuality());
    co_return co_await std::move(writing);
}

QUrl FileExportService::saveFolderTarget(const ExportSettingsProtocol &settings, ImageFormat format)
{
    const QUrl folder = settings.saveFolder();
    // A remote or relative save folder throws here, before the writer is called at all.
    if (!folder.isLocalFile() || !QDir::isAbsolutePath(folder.toLocalFile()))
        throw ExportError::invalidPath();
    // The generated name is a single file name, so the file stays inside the
    // save folder whatever the prefix holds.
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(settings.generateFilename(format)));
}

QString FileExportService::suggestedFilename(std::optional<ImageFormat> format) const
{
    return m_settings.generateFilename(format);
}

} // namespace framelark
