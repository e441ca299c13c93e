#pragma once

#include <QString>

namespace framelark {

// The settings a thumbnail reads, as of the moment they are read.
class ThumbnailSettings
{
public:
    virtual ~ThumbnailSettings() = default;

    // false: a capture only goes to the clipboard.
    virtual bool showFloatingThumbnail() const = 0;
    // Seconds until a thumbnail saves itself; 0 or less: never.
    virtual double autoDismissDelay() const = 0;
    virtual bool autoCopyToClipboard() const = 0;
    // The default export format, for files written for a drag or a share.
    virtual bool defaultFormatIsJpeg() const = 0;
    // 0...1
    virtual double jpegQuality() const = 0;
    // A file name for the default format ("<prefix>_<date>.png").
    virtual QString generateFilename() const = 0;
};

} // namespace framelark
