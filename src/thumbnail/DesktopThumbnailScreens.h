#pragma once

#include "thumbnail/ThumbnailScreens.h"

namespace framelark {

class Screens;

// The desktop's screens: ids from the platform's screen list, the area free
// of panels and docks from Qt, the pointer from Qt.
class DesktopThumbnailScreens : public ThumbnailScreens
{
public:
    explicit DesktopThumbnailScreens(const Screens &screens);

    QList<Screen> screens() const override;
    QPoint cursorPosition() const override;

private:
    const Screens &m_platformScreens;
};

} // namespace framelark
