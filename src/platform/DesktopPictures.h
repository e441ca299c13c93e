#pragma once

#include <QString>

#include <optional>

namespace framelark {

// Where the desktop keeps its desktop picture ("wallpaper") per screen.
class DesktopPictures
{
public:
    virtual ~DesktopPictures() = default;
    // The picture file of the named screen (QScreen::name()), or none when the
    // desktop has none or keeps it somewhere we cannot read.
    // May run on another thread than the main one, after prepare().
    virtual std::optional<QString> pictureForScreen(const QString &screenName) = 0;
    // Reads, on the main thread, what the next lookups need of the display.
    virtual void prepare() { }
};

} // namespace framelark
