#pragma once

#include "settings/ImageFormat.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <optional>

namespace framelark {

// Writing pictures to files by the user's settings, without notifications.
class FileExportServiceProtocol
{
public:
    virtual ~FileExportServiceProtocol() = default;

    // Writes into the save folder under a generated name; an existing file is
    // kept. Returns the file written.
    virtual QCoro::Task<QUrl> saveToFolder(QImage image, std::optional<ImageFormat> format = std::nullopt) = 0;
    // Writes to the given file, replacing it.
    virtual QCoro::Task<QUrl> saveToFile(QImage image, QUrl file, ImageFormat format) = 0;
    // The name saveToFolder would choose now.
    virtual QString suggestedFilename(std::optional<ImageFormat> format = std::nullopt) const = 0;
};

} // namespace framelark
