#include "thumbnail/DesktopThumbnailScreens.h"

#include "platform/Screens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace framelark {

DesktopThumbnailScreens::DesktopThumbnailScreens(const Screens &screens)
    : m_platformScreens(screens)
{ }

QList<ThumbnailScreens::Screen> DesktopThumbnailScreens::screens() const
{
    QList<Screen> list;
    for (const ScreenInfo &info : m_platformScreens.screens()) {
        QRect available = info.logicalGeometry;
        for (QScreen *screen : QGuiApplication::screens())
            if (screen->name() == info.name && screen->geometry() == info.logicalGeometry)
                available = screen->availableGeometry();
        list.append({info.id, info.logicalGeometry, available, info.isPrimary});
    }
    return list;
}

QPoint DesktopThumbnailScreens::cursorPosition() const
{
    return QCursor::pos();
}

} // namespace framelark
