#pragma once

#include "settings/FileExportServiceProtocol.h"

namespace framelark {

class ExportSettingsProtocol;
class FileExporter;

// Writes pictures to files with the user's format, quality and save folder,
// through a file writer (one call at a time), without confirming anything.
// The export manager saves through it. Throws ExportError. Lives on the main
// thread.
class FileExportService : public FileExportServiceProtocol
{
public:
    FileExportService(ExportSettingsProtocol &settings, FileExporter &writer);

    FileExporter &writer() const { return m_writer; }

    // Where a picture saved now in `format` goes: the save folder with a
    // generated file name. Throws ExportError::invalidPath when the save folder
    // is not an absolute local folder.
    static QUrl saveFolderTarget(const ExportSettingsProtocol &settings, ImageFormat format);

    QCoro::Task<QUrl> saveToFolder(QImage image, std::optional<ImageFormat> format = std::nullopt) override;
    QCoro::Task<QUrl> saveToFile(QImage image, QUrl file, ImageFormat format) override;
    QString suggestedFilename(std::optional<ImageFormat> format = std::nullopt) const override;

private:
    ExportSettingsProtocol &m_settings;
    FileExporter &m_writer;
};

} // namespace framelark
