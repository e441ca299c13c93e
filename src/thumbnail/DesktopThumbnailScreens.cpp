/*
 * Turns the platform's screen list into ThumbnailScreens entries, one per platform screen in the
 * same order, and reads the pointer from QCursor.
 */
#include "thumbnail/DesktopThumbnailScreens.h"

#include "platform/ScreenAreas.h"
#include "platform/Screens.h"

#include <QCursor>

namespace framelark {

DesktopThumbnailScreens::DesktopThumbnailScreens(const Screens &screens)
    : m_platformScreens(screens)
{ }

QList<ThumbnailScreens::Screen> DesktopThumbnailScreens::screens() const
{
    QList<Screen> list;
    for (const ScreenInfo &info : m_platformScreens.screens())
        list.append({info.id, info.logicalGeometry, availableGeometry(info), info.isPrimary});
    return list;
}

QPoint DesktopThumbnailScreens::cursorPosition() const
{
    return QCursor::pos();
}

} // namespace framelark
