#include "thumbnail/ExportThumbnailSettings.h"

#include "settings/ExportSettingsProtocol.h"

namespace framelark {

ExportThumbnailSettings::ExportThumbnailSettings(const ExportSettingsProtocol &settings)
    : settings(settings)
{ }

bool ExportThumbnailSettings::showFloatingThumbnail() const
{
    return settings.showFloatingThumbnail();
}

double ExportThumbnailSettings::autoDismissDelay() const
{
    return settings.autoDismissDelay();
}

bool ExportThumbnailSettings::autoCopyToClipboard() const
{
    return settings.autoCopyToClipboard();
}

bool ExportThumbnailSettings::defaultFormatIsJpeg() const
{
    return settings.defaultFormat() == ImageFormat::jpeg;
}

double ExportThumbnailSettings::jpegQuality() const
{
    return settings.jpegQuality();
}

QString ExportThumbnailSettings::generateFilename() const
{
    return settings.generateFilename();
}

} // namespace framelark
