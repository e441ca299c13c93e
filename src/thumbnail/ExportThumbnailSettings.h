/*
 * Declares the adapter through which thumbnail code reads its settings without depending on
 * ExportSettingsProtocol.
 */
#pragma once

#include "thumbnail/ThumbnailSettings.h"

namespace framelark {

class ExportSettingsProtocol;

// The thumbnail's settings read from the application's export settings.
class ExportThumbnailSettings : public ThumbnailSettings
{
public:
    explicit ExportThumbnailSettings(const ExportSettingsProtocol &settings);

    bool showFloatingThumbnail() const override;
    double autoDismissDelay() const override;
    bool autoCopyToClipboard() const override;
    bool defaultFormatIsJpeg() const override;
    double jpegQuality() const override;
    QString generateFilename() const override;

private:
    // Held by reference: later changes show at the next call, and the object must outlive this
    // one.
    const ExportSettingsProtocol &m_settings;
};

} // namespace framelark
