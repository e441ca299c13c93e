#pragma once

#include "settings/ImageFormat.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace framelark {

// The export and after-capture settings as view models read them. The
// settings object is the one implementation; tests give their own.
class ExportSettingsProtocol
{
public:
    virtual ~ExportSettingsProtocol() = default;

    virtual QUrl saveFolder() const = 0;
    virtual ImageFormat defaultFormat() const = 0;
    virtual double jpegQuality() const = 0;
    virtual bool showNotificationOnSave() const = 0;
    virtual bool openAfterSave() const = 0;
    virtual QString filenamePrefix() const = 0;
    virtual bool showFloatingThumbnail() const = 0;
    virtual double autoDismissDelay() const = 0;
    virtual bool autoCopyToClipboard() const = 0;
    virtual bool historyEnabled() const = 0;
    virtual qint64 historyRetentionDays() const = 0;

    // The file name for an export made now; no format means the default one.
    virtual QString generateFilename(std::optional<ImageFormat> format = std::nullopt) const = 0;
    // Writes every setting to the store at once.
    virtual void save() = 0;
};

} // namespace framelark
