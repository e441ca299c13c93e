/*
 * Answers each ThumbnailSettings query by forwarding it to the export settings held by reference,
 * which must outlive this object. Only the format query is reduced, to whether the default is
 * JPEG.
 */
#include "thumbnail/ExportThumbnailSettings.h"

#include "settings/ExportSettingsProtocol.h"

namespace framelark {

ExportThumbnailSettings::ExportThumbnailSettings(const ExportSettingsProtocol &settings)
    : m_settings(settings)
{ }

bool ExportThumbnailSettings::showFloatingThumbnail() const
{
    return m_settings.showFloatingThumbnail();
}

double ExportThumbnailSettings::autoDismissDelay() const
{
    return m_settings.autoDismissDelay();
}

bool ExportThumbnailSettings::autoCopyToClipboard() const
{
    return m_settings.autoCopyToClipboard();
}

bool ExportThumbnailSettings::defaultFormatIsJpeg() const
{
    // Any format other than jpeg reads as false.
    return m_settings.defaultFormat() == ImageFormat::jpeg;
}

double ExportThumbnailSettings::jpegQuality() const
{
    return m_settings.jpegQuality();
}

QString ExportThumbnailSettings::generateFilename() const
{
    return m_settings.generateFilename();
}

} // namespace framelark
