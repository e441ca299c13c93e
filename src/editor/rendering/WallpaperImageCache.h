#pragma once

#include "editor/model/WallpaperSource.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <list>
#include <mutex>

namespace framelark {

// The decoded pictures of wallpaper backgrounds, reduced to at most 4096
// points on the longer side (twice as many pixels for a 2x screenshot) and
// kept in memory for the live preview and the
// final render: at most 20 pictures and 100 MiB (4 bytes a pixel), the least
// recently used going first. The program keeps one for its whole life,
// so that a wallpaper is decoded once however many documents show it. Any
// thread may ask; two that miss the same picture at once may both load it.
class WallpaperImageCache
{
public:
    static constexpr int maximumSide = 4096;
    static constexpr int countLimit = 20;
    static constexpr qint64 costLimit = qint64(100) * 1024 * 1024;

    WallpaperImageCache() = default;
    WallpaperImageCache(const WallpaperImageCache &) = delete;
    WallpaperImageCache &operator=(const WallpaperImageCache &) = delete;

    // The picture of the source, from memory or loaded now, for a canvas of
    // `pixelRatio` pixels a point; null when the file does not load as a
    // picture (asked again on the next call).
    QImage wallpaperImage(const WallpaperSource &source, double pixelRatio = 1.0);
    // The longest side a picture is kept at for that pixel ratio.
    static int maximumSideFor(double pixelRatio);
    // Forgets a custom wallpaper's picture, when the user deletes the file.
    void removeCustomWallpaper(const QUrl &url);

    // "system_" and the file's path for a desktop picture, the URL's full
    // text for one the user imported: a file used both ways is kept twice.
    static QString cacheKey(const WallpaperSource &source);

    int count() const;
    qint64 totalCost() const;
    bool contains(const QString &key) const;

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 cost = 0;
    };

    QImage load(const QUrl &url, bool custom, int maximum) const;
    void store(const QString &key, const QImage &image);

    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    qint64 m_totalCost = 0;
};

} // namespace framelark
