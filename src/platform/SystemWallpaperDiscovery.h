#pragma once

#include "platform/PlatformIds.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace framelark {

class DesktopPictures;
class Screens;

// Finds the desktop pictures of the screens: those of all screens, each file
// once, and the primary screen's, remembered for as long as that screen
// stays the primary one (a picture changed meanwhile is not noticed). Main
// thread only.
class SystemWallpaperDiscovery
{
public:
    // The process-wide instance on the desktop's own settings, made on first
    // use.
    static SystemWallpaperDiscovery &shared();

    // On the screens Qt knows.
    explicit SystemWallpaperDiscovery(DesktopPictures &pictures);
    SystemWallpaperDiscovery(DesktopPictures &pictures, Screens &screens);
    ~SystemWallpaperDiscovery();
    SystemWallpaperDiscovery(const SystemWallpaperDiscovery &) = delete;
    SystemWallpaperDiscovery &operator=(const SystemWallpaperDiscovery &) = delete;

    // The file URL of the primary screen's picture, or none without a primary
    // screen or a picture.
    std::optional<QUrl> currentWallpaper();
    // The file URLs of the pictures of all screens in the screens' order,
    // skipping screens without one and files already listed.
    QList<QUrl> allWallpapers() const;

private:
    struct ScreenKey {
        DisplayID id = 0;
        QString name;
        bool operator==(const ScreenKey &) const = default;
    };

    std::unique_ptr<Screens> m_ownScreens;
    DesktopPictures &m_pictures;
    Screens &m_screens;
    std::optional<QUrl> m_cachedWallpaperUrl;
    std::optional<ScreenKey> m_cachedScreen;
};

} // namespace framelark
