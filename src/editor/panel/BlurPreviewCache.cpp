/*
 * Turns a screenshot into three small blurred previews, one per strength, and keeps recent results
 * keyed by the image's cache key and the requested pixel size. preview() answers from m_previews;
 * on a miss it queues makePreviews on the one-thread pool and records the key in m_pending, so
 * repeated asks never queue twice. When the job ends, its watcher moves the result into the cache,
 * trims the cache to keptPictures by m_order and emits ready. The destructor and waitForWorker
 * block on the pool.
 */
#include "editor/panel/BlurPreviewCache.h"

#include "editor/panel/PanelLogging.h"
#include "imaging/GaussianBlur.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace framelark {

BlurPreviewCache::BlurPreviewCache(QObject *parent)
    : QObject(parent)
{
    // Only one preview job runs at a time; the rest wait in the pool's queue.
    m_worker.setMaxThreadCount(1);
}

BlurPreviewCache::~BlurPreviewCache()
{
    m_worker.waitForDone();
}

// Radii are in source pixels; makePreviews multiplies them by the reduction factor, and the return
// after the switch gives the medium radius to a value outside the three cases.
double BlurPreviewCache::previewRadius(BlurIntensity intensity)
{
    switch (intensity) {
    case BlurIntensity::light:
        return 5;
    case BlurIntensity::medium:
        return 12.5;
    case BlurIntensity::heavy:
        return 25;
    }
    return 12.5;
}

std::array<QImage, 3> BlurPreviewCache::makePreviews(const QImage &source, QSize pixelSize)
{
    std::array<QImage, 3> previews;
    if (source.isNull() || pixelSize.isEmpty())
        return previews;
    // Only the middle of the picture shows in the tile: cut it out first,
    // with room around it for the strongest blur to reach in, so a long
    // capture is never scaled whole. Then reduce: the blur costs a few
    // thousand pixels, not millions.
    const double factor = std::max(double(pixelSize.width()) / source.width(), double(pixelSize.height()) / source.height());
    // About three radii of the heaviest blur (75 source pixels) are kept around the shown middle,
    // so blur at the tile's edge draws on real neighbours. Example: a 4000x1000 source at 120x80
    // gives factor max(0.03, 0.08) = 0.08, shown 1500x1000, middle at x 1250, part x 1175 to 2825
    // and y 0 to 1000 after clipping.
    const double reach = 3 * previewRadius(BlurIntensity::heavy);
    const QSizeF shown(pixelSize.width() / factor, pixelSize.height() / factor);
    const QRectF middle(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown);
    const QRect part = middle.adjusted(-reach, -reach, reach, reach).toAlignedRect() & source.rect();
    // The max with pixelSize keeps the crop below inside the reduced image even when the part is
    // clipped or rounds short; in the example it is max(120, ceil(1650*0.08)) = 132 by 80.
    const QSize reducedSize(std::max(pixelSize.width(), int(std::ceil(part.width() * factor))),
        std::max(pixelSize.height(), int(std::ceil(part.height() * factor))));
    const QImage reduced = source.copy(part)
                               .scaled(reducedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A failed scale or conversion leaves all three previews null.
    if (reduced.isNull())
        return previews;
    // Where the middle lands in the reduced image: in the example round((1250-1175)*0.08) = 6 and
    // 0, and the clamp keeps x within 0..12.
    const QPoint corner(int(std::lround((middle.left() - part.left()) * factor)),
        int(std::lround((middle.top() - part.top()) * factor)));
    const QRect crop(QPoint(std::clamp(corner.x(), 0, reduced.width() - pixelSize.width()),
                         std::clamp(corner.y(), 0, reduced.height() - pixelSize.height())),
        pixelSize);
    // Each slot is indexed by the intensity's underlying value.
    for (BlurIntensity intensity : allCases<BlurIntensity>()) {
        QImage blurred = reduced.copy();
        // Example: heavy is 25*0.08 = 2 px in the reduced image.
        const double sigma = previewRadius(intensity) * factor;
        // Edges repeat outward, so the preview has no dark rim; on failure
        // the unblurred picture stands in.
        if (sigma > 0.05)
            GaussianBlur::blurArea(blurred, blurred.rect(), blurred.rect(), sigma);
        // The crop comes after the blur, so the tile's edges were blurred with the margin around
        // them.
        previews[size_t(intensity)] = blurred.copy(crop);
    }
    return previews;
}

QImage BlurPreviewCache::preview(const QImage &source, BlurIntensity intensity, QSize pixelSize)
{
    if (source.isNull() || pixelSize.isEmpty())
        return {};
    // The cache key follows the QImage's data, so a detached copy of the same pixels counts as a
    // new picture.
    const Key key {source.cacheKey(), pixelSize};
    if (const auto hit = m_previews.constFind(key); hit != m_previews.constEnd())
        return (*hit)[size_t(intensity)];
    // Already queued: no second job, the caller gets null again.
    if (m_pending.contains(key))
        return {};
    m_pending << key;
    auto *watcher = new QFutureWatcher<std::array<QImage, 3>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        // deleteLater, since the watcher is still inside its own signal.
        watcher->deleteLater();
        m_pending.removeAll(key);
        m_previews.insert(key, watcher->result());
        m_order << key;
        // With keptPictures 4, the fifth result drops the oldest key and its three images.
        while (m_order.size() > keptPictures)
            m_previews.remove(m_order.takeFirst());
        // Only the source key is sent; listeners compare it with their own picture and ask again.
        emit ready(key.source);
    });
    watcher->setFuture(QtConcurrent::run(&m_worker, [source, pixelSize] {
        QElapsedTimer clock;
        clock.start();
        auto previews = makePreviews(source, pixelSize);
        qCDebug(lcEditorPanel, "Blurred previews of %dx%d made in %lld ms", source.width(), source.height(),
            clock.elapsed());
        return previews;
    }));
    return {};
}

bool BlurPreviewCache::isPending(const QImage &source, QSize pixelSize) const
{
    return m_pending.contains(Key {source.cacheKey(), pixelSize});
}

void BlurPreviewCache::waitForWorker()
{
    m_worker.waitForDone();
    // The watchers' finished notifications reach this thread as posted events; sending them here
    // fills the cache before returning.
    QCoreApplication::sendPostedEvents();
}

} // namespace framelark
