#pragma once

#include "settings/ImageFormat.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <optional>

namespace framelark {

// The export service as the application holds it. The export manager is the
// one implementation.
class ExportServiceProtocol
{
public:
    virtual ~ExportServiceProtocol() = default;

    virtual QCoro::Task<QUrl> quickSave(QImage image, std::optional<ImageFormat> format = std::nullopt) = 0;
    virtual QCoro::Task<std::optional<QUrl>> saveAs(QImage image, std::optional<ImageFormat> format = std::nullopt) = 0;
    virtual QCoro::Task<void> copyToClipboard(QImage image) = 0;
    virtual QCoro::Task<void> copyFileToClipboard(QUrl file) = 0;
    virtual void postNotification(const QString &title, const QString &body) = 0;
};

} // namespace framelark
