/*
 * Loads wallpaper pictures from local files, reduced to a longest side set by the pixel ratio, and
 * keeps them in a most-recently-used-first list guarded by one mutex. A lookup moves a hit to the
 * front; a miss loads with the lock released and then stores, which evicts from the back until the
 * count and byte limits hold. Keys carry the source kind and, for ratios above 1, the kept size,
 * so removing a custom wallpaper clears every sized key of it.
 */
#include "editor/rendering/WallpaperImageCache.h"

#include "editor/rendering/RenderingLogging.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {

// The size within `maximum` on the longer side, proportions kept.
QSize reducedSize(QSize size, int maximum)
{
    // E.g. 6000x3000 with maximum 4096: factor about 0.683, giving 4096x2048; each side is rounded
    // and kept at least 1, so a very thin picture never reaches zero.
    const int longer = std::max(size.width(), size.height());
    if (longer <= maximum)
        return size;
    const double factor = double(maximum) / longer;
    return QSize(
        std::max(1, int(std::lround(size.width() * factor))), std::max(1, int(std::lround(size.height() * factor))));
}

} // namespace

QString WallpaperImageCache::cacheKey(const WallpaperSource &source)
{
    if (source.is<WallpaperSource::System>())
        return QStringLiteral("system_") + source.url().toLocalFile();
    return source.url().toString(QUrl::FullyEncoded);
}

int WallpaperImageCache::maximumSideFor(double pixelRatio)
{
    // The screenshot's ratio: 1 or 2, at most 3 on any screen there is.
    const double ratio = std::isfinite(pixelRatio) ? std::clamp(pixelRatio, 1.0, 3.0) : 1.0;
    // E.g. ratio 2 keeps pictures up to 8192; a NaN or infinite ratio counts as 1, and 0.5 is
    // raised to 1.
    return int(std::lround(maximumSide * ratio));
}

QImage WallpaperImageCache::wallpaperImage(const WallpaperSource &source, double pixelRatio)
{
    const int maximum = maximumSideFor(pixelRatio);
    // A picture kept for a 1x canvas is not the one for a 2x canvas.
    const QString key
        = maximum == maximumSide ? cacheKey(source) : cacheKey(source) + QStringLiteral("@") + QString::number(maximum);
    {
        std::lock_guard lock(m_mutex);
        const auto hit = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.key == key; });
        if (hit != m_entries.end()) {
            // splice moves the hit to the front without copying, keeping recency order; the
            // iterator stays valid, so the image is returned from it while the lock is still held.
            m_entries.splice(m_entries.begin(), m_entries, hit);
            return hit->image;
        }
    }
    // The load runs with the lock released so other threads are not held during decoding; if two
    // store the same key, the later store replaces the earlier.
    const bool custom = source.is<WallpaperSource::Custom>();
    const QImage image = load(source.url(), custom, maximum);
    if (image.isNull())
        return {};
    store(key, image);
    // Computed again only for the log line; store works out its own cost.
    const qint64 cost = qint64(image.width()) * image.height() * 4;
    qCDebug(lcWallpaperCache, "Cached %s wallpaper: %s (%lld bytes)", custom ? "custom" : "system",
        qUtf8Printable(source.url().fileName()), cost);
    return image;
}

QImage WallpaperImageCache::load(const QUrl &url, bool custom, int maximum) const
{
    const QString path = url.toLocalFile();
    QImageReader reader(path);
    // setAutoTransform applies the file's stored orientation to the decoded picture.
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    // When the reader knows the size before decoding, it decodes straight to the reduced size
    // instead of decoding the whole picture first.
    const QSize wanted = original.isValid() ? reducedSize(original, maximum) : QSize();
    if (wanted.isValid() && wanted != original)
        reader.setScaledSize(wanted);
    // A URL that is not a local file is not read, and falls through to the error below.
    QImage image = url.isLocalFile() ? reader.read() : QImage();
    if (image.isNull()) {
        qCCritical(lcWallpaperCache, "%s wallpaper not found: %s", custom ? "Custom" : "System",
            qUtf8Printable(url.isLocalFile() ? path : url.toString()));
        return {};
    }
    // A reader that cannot say the size before decoding gives it whole.
    const QSize loaded = image.size();
    // IgnoreAspectRatio takes reducedSize's rounded size exactly; the proportions were already
    // kept there.
    if (reducedSize(loaded, maximum) != loaded)
        image = image.scaled(reducedSize(loaded, maximum), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QSize before = original.isValid() ? original : loaded;
    if (image.size() != before)
        qCDebug(lcWallpaperCache, "Resized wallpaper from %dx%d to %dx%d", before.width(), before.height(),
            image.width(), image.height());
    // Either target format is 32 bits a pixel, matching the 4 bytes a pixel the cost counts.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

void WallpaperImageCache::store(const QString &key, const QImage &image)
{
    const qint64 cost = qint64(image.width()) * image.height() * 4;
    std::lock_guard lock(m_mutex);
    // An entry already under the key, as from two threads that missed at once, is dropped first so
    // its cost is not counted twice.
    const auto old = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.key == key; });
    if (old != m_entries.end()) {
        m_totalCost -= old->cost;
        m_entries.erase(old);
    }
    m_entries.push_front({key, image, cost});
    m_totalCost += cost;
    // The back holds the least recently used; the loop stops at one entry, so the newest picture
    // stays even alone over the byte limit (an 8192x8192 picture costs 256 MiB).
    while (m_entries.size() > 1 && (int(m_entries.size()) > countLimit || m_totalCost > costLimit)) {
        m_totalCost -= m_entries.back().cost;
        m_entries.pop_back();
    }
}

void WallpaperImageCache::removeCustomWallpaper(const QUrl &url)
{
    // Every size kept of the picture goes.
    const QString key = cacheKey(WallpaperSource::custom(url));
    // Sized keys are the base key, "@" and the side, so this prefix finds the copy kept for every
    // ratio.
    const QString sized = key + QStringLiteral("@");
    std::lock_guard lock(m_mutex);
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (entry->key == key || entry->key.startsWith(sized)) {
            m_totalCost -= entry->cost;
            // erase returns the next entry, so the loop goes on without skipping one.
            entry = m_entries.erase(entry);
        } else {
            ++entry;
        }
    }
}

int WallpaperImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

qint64 WallpaperImageCache::totalCost() const
{
    std::lock_guard lock(m_mutex);
    return m_totalCost;
}

// An exact match, so a sized key must include its "@" suffix.
bool WallpaperImageCache::contains(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.key == key; });
}

} // namespace framelark
