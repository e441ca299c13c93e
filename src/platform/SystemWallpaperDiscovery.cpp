/*
 * Runs desktop lookups on a pool of one thread, so no two lookups overlap. lookUp starts a lookup
 * only when the screen list differs from the one last asked about, first saving any finished
 * answer in m_known. answer() takes the new result once it is ready, or waits for it when nothing
 * is known yet.
 */
#include "platform/SystemWallpaperDiscovery.h"

#include "platform/DesktopPictures.h"
#include "platform/Screens.h"

#include <QLoggingCategory>
#include <QSet>
#include <QtConcurrent>

namespace framelark {

namespace {
Q_LOGGING_CATEGORY(lcSystemWallpapers, "framelark.systemwallpapers")
} // namespace

SystemWallpaperDiscovery::SystemWallpaperDiscovery(DesktopPictures &pictures, Screens &screens)
    : m_pictures(pictures)
    , m_screens(screens)
{
    m_worker.setMaxThreadCount(1);
}

SystemWallpaperDiscovery::~SystemWallpaperDiscovery()
{
    // Waits for any running lookup, which still uses the DesktopPictures object through a
    // reference.
    m_worker.waitForDone();
}

void SystemWallpaperDiscovery::lookUp()
{
    QList<ScreenKey> screens;
    QStringList names;
    for (const ScreenInfo &screen : m_screens.screens()) {
        screens.append({screen.id, screen.name, screen.isPrimary});
        names.append(screen.name);
    }
    // Screens are compared by id, name and primary flag together, so a change of the primary
    // screen alone starts a new lookup.
    if (m_answer.isValid() && screens == m_askedFor)
        return;
    // The answer for the screens before stands in while the desktop is
    // asked about these.
    if (m_answer.isValid() && m_answer.isFinished())
        m_known = Answer {m_askedFor, m_answer.result()};
    m_askedFor = screens;
    // prepare() runs here on the main thread, before the worker calls pictureForScreen.
    m_pictures.prepare();
    // The names are copied into the task, and its answer follows the screens' order.
    m_answer = QtConcurrent::run(&m_worker, [&pictures = m_pictures, names] {
        QList<std::optional<QString>> found;
        for (const QString &name : names)
            found.append(pictures.pictureForScreen(name));
        return found;
    });
}

SystemWallpaperDiscovery::Answer SystemWallpaperDiscovery::answer()
{
    lookUp();
    // result() blocks until the lookup ends; it does so only for the very first answer, since
    // later ones are taken only once finished.
    if (m_answer.isFinished() || !m_known)
        m_known = Answer {m_askedFor, m_answer.result()};
    else
        qCDebug(lcSystemWallpapers, "The desktop is asked about the new screens; its last answer stands in");
    return *m_known;
}

std::optional<QUrl> SystemWallpaperDiscovery::currentWallpaper()
{
    const Answer found = answer();
    // Screens and pictures come from the same answer, so index i matches even while an older
    // answer stands in.
    for (qsizetype i = 0; i < found.screens.size(); ++i) {
        if (!found.screens[i].isPrimary)
            continue;
        if (!found.pictures[i]) {
            qCDebug(lcSystemWallpapers, "The desktop names no picture for the main screen");
            return std::nullopt;
        }
        qCDebug(lcSystemWallpapers, "Current wallpaper: %s", qUtf8Printable(*found.pictures[i]));
        return QUrl::fromLocalFile(*found.pictures[i]);
    }
    qCDebug(lcSystemWallpapers, "No main screen found");
    return std::nullopt;
}

QList<QUrl> SystemWallpaperDiscovery::allWallpapers()
{
    QList<QUrl> urls;
    QSet<QString> paths;
    for (const std::optional<QString> &path : answer().pictures) {
        // Duplicates are recognised by their exact path text.
        if (!path || paths.contains(*path))
            continue;
        paths.insert(*path);
        urls.append(QUrl::fromLocalFile(*path));
    }
    qCDebug(lcSystemWallpapers, "Found %ld unique wallpapers across screens", long(urls.size()));
    return urls;
}

} // namespace framelark
