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
    virtual std::optional<QString> pictureForScreen(const QString &screenName) = 0;
};

} // namespace framelark
