#include "platform/SystemWallpaperDiscovery.h"

#include "platform/DesktopPictures.h"
#include "platform/SystemDesktopPictures.h"
#include "platform/X11Screens.h"

#include <QLoggingCategory>
#include <QSet>

namespace framelark {

namespace {
Q_LOGGING_CATEGORY(lcSystemWallpapers, "framelark.systemwallpapers")
} // namespace

SystemWallpaperDiscovery &SystemWallpaperDiscovery::shared()
{
    static SystemDesktopPictures pictures;
    static SystemWallpaperDiscovery discovery(pictures);
    return discovery;
}

SystemWallpaperDiscovery::SystemWallpaperDiscovery(DesktopPictures &pictures)
    : m_ownScreens(std::make_unique<X11Screens>())
    , m_pictures(pictures)
    , m_screens(*m_ownScreens)
{ }

SystemWallpaperDiscovery::SystemWallpaperDiscovery(DesktopPictures &pictures, Screens &screens)
    : m_pictures(pictures)
    , m_screens(screens)
{ }

SystemWallpaperDiscovery::~SystemWallpaperDiscovery() = default;

std::optional<QUrl> SystemWallpaperDiscovery::currentWallpaper()
{
    const auto primary = m_screens.primary();
    if (!primary) {
        qCCritical(lcSystemWallpapers, "No main screen found");
        return std::nullopt;
    }
    const ScreenKey screen {primary->id, primary->name};
    if (m_cachedWallpaperUrl && m_cachedScreen == screen)
        return m_cachedWallpaperUrl;

    const auto path = m_pictures.pictureForScreen(primary->name);
    if (!path) {
        qCCritical(lcSystemWallpapers, "Could not get desktop wallpaper URL");
        return std::nullopt;
    }
    m_cachedWallpaperUrl = QUrl::fromLocalFile(*path);
    m_cachedScreen = screen;
    qCDebug(lcSystemWallpapers, "Current wallpaper: %s", qUtf8Printable(*path));
    return m_cachedWallpaperUrl;
}

QList<QUrl> SystemWallpaperDiscovery::allWallpapers() const
{
    QList<QUrl> urls;
    QSet<QString> paths;
    for (const ScreenInfo &screen : m_screens.screens()) {
        const auto path = m_pictures.pictureForScreen(screen.name);
        if (!path)
            continue;
        const QUrl url = QUrl::fromLocalFile(*path);
        if (paths.contains(url.path()))
            continue;
        paths.insert(url.path());
        urls.append(url);
    }
    qCDebug(lcSystemWallpapers, "Found %ld unique wallpapers across screens", long(urls.size()));
    return urls;
}

} // namespace framelark
