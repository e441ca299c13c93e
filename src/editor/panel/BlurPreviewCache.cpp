#include "editor/panel/BlurPreviewCache.h"

#include "editor/panel/PanelLogging.h"
#include "imaging/GaussianBlur.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <cmath>

namespace framelark {

BlurPreviewCache &BlurPreviewCache::shared()
{
    static BlurPreviewCache *cache = new BlurPreviewCache(qApp);
    return *cache;
}

BlurPreviewCache::BlurPreviewCache(QObject *parent)
    : QObject(parent)
{
    m_worker.setMaxThreadCount(1);
}

BlurPreviewCache::~BlurPreviewCache()
{
    m_worker.waitForDone();
}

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
    // Reduce first: the blur then costs a few thousand pixels, not millions.
    const double factor = std::max(double(pixelSize.width()) / source.width(), double(pixelSize.height()) / source.height());
    const QSize reducedSize(std::max(pixelSize.width(), int(std::ceil(source.width() * factor))),
        std::max(pixelSize.height(), int(std::ceil(source.height() * factor))));
    const QImage reduced = source.scaled(reducedSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRect crop((reduced.width() - pixelSize.width()) / 2, (reduced.height() - pixelSize.height()) / 2,
        pixelSize.width(), pixelSize.height());
    for (BlurIntensity intensity : allCases<BlurIntensity>()) {
        QImage blurred = reduced.copy();
        const double sigma = previewRadius(intensity) * factor;
        // Edges repeat outward, so the preview has no dark rim; on failure
        // the unblurred picture stands in.
        if (sigma > 0.05)
            GaussianBlur::blurArea(blurred, blurred.rect(), blurred.rect(), sigma);
        previews[size_t(intensity)] = blurred.copy(crop);
    }
    return previews;
}

QImage BlurPreviewCache::preview(const QImage &source, BlurIntensity intensity, QSize pixelSize)
{
    if (source.isNull() || pixelSize.isEmpty())
        return {};
    const Key key {source.cacheKey(), pixelSize};
    if (const auto hit = m_previews.constFind(key); hit != m_previews.constEnd())
        return (*hit)[size_t(intensity)];
    if (m_pending.contains(key))
        return {};
    m_pending << key;
    auto *watcher = new QFutureWatcher<std::array<QImage, 3>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, key] {
        watcher->deleteLater();
        m_pending.removeAll(key);
        m_previews.insert(key, watcher->result());
        m_order << key;
        while (m_order.size() > keptPictures)
            m_previews.remove(m_order.takeFirst());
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
    QCoreApplication::sendPostedEvents();
}

} // namespace framelark
