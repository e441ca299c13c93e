#pragma once

#include "platform/PlatformIds.h"

#include <QFuture>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <optional>

namespace framelark {

class DesktopPictures;
class Screens;

// Finds the desktop pictures of the screens: those of all screens, each file
// once, and the primary screen's. The desktop is asked once for a set of
// screens, on a thread of its own (its tools may take their time), and its
// answer is kept, a screen without a picture included, until the screens
// change (a picture changed meanwhile is not noticed). While it is asked
// about new screens, the last answer stands in: the main thread never waits
// for the desktop's tools, except for the very first answer (asked for at
// the program's start). Main thread only.
class SystemWallpaperDiscovery
{
public:
    SystemWallpaperDiscovery(DesktopPictures &pictures, Screens &screens);
    ~SystemWallpaperDiscovery();
    SystemWallpaperDiscovery(const SystemWallpaperDiscovery &) = delete;
    SystemWallpaperDiscovery &operator=(const SystemWallpaperDiscovery &) = delete;

    // Starts asking the desktop for the current screens, unless that was
    // done or is under way; returns at once.
    void lookUp();
    // The file URL of the primary screen's picture, or none without a primary
    // screen or a picture.
    std::optional<QUrl> currentWallpaper();
    // The file URLs of the pictures of all screens in the screens' order,
    // skipping screens without one and files already listed.
    QList<QUrl> allWallpapers();

private:
    struct ScreenKey {
        DisplayID id = 0;
        QString name;
        bool isPrimary = false;
        bool operator==(const ScreenKey &) const = default;
    };

    struct Answer {
        QList<ScreenKey> screens;
        QList<std::optional<QString>> pictures;
    };

    // The pictures of the screens last asked about, in their order, or the
    // last answer while the desktop is asked anew.
    Answer answer();

    DesktopPictures &m_pictures;
    Screens &m_screens;
    QThreadPool m_worker;
    QList<ScreenKey> m_askedFor;
    QFuture<QList<std::optional<QString>>> m_answer;
    std::optional<Answer> m_known;
};

} // namespace framelark
