/*
 * Shows a row of three blur tiles in a "Blurred" section and keeps them in step with the current
 * screenshot and background. Previews are pulled from the shared cache whenever the source changes
 * and again when the cache reports that previews for this source are ready; until then the tiles
 * get null and show placeholders. Clicks turn into backgroundChosen with that strength.
 */
#include "editor/panel/BlurredBackgroundsView.h"

#include "editor/panel/BlurPreviewCache.h"
#include "editor/panel/BlurThumbnail.h"
#include "editor/panel/SidebarSectionView.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace framelark {

BlurredBackgroundsView::BlurredBackgroundsView(BlurPreviewCache &cache, QSize thumbnailSize, QWidget *parent)
    : QWidget(parent)
    , m_thumbnailSize(thumbnailSize)
    , m_cache(cache)
{
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (BlurIntensity intensity : allCases<BlurIntensity>()) {
        auto *thumbnail = new BlurThumbnail(intensity, thumbnailSize);
        connect(thumbnail, &QAbstractButton::clicked, this,
            [this, intensity] { emit backgroundChosen(BackgroundStyle::blurred(intensity)); });
        row->addWidget(thumbnail);
        m_thumbnails << thumbnail;
    }
    row->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SidebarSectionView(tr("Blurred"), strip));
    // Results for other pictures, such as an earlier screenshot, are ignored.
    connect(&m_cache, &BlurPreviewCache::ready, this, [this](qint64 key) {
        if (key == m_source.cacheKey())
            refreshPreviews();
    });
    refreshPreviews();
}

void BlurredBackgroundsView::setSourceImage(const QImage &image)
{
    // The same image again asks the cache for nothing.
    if (image.cacheKey() == m_source.cacheKey())
        return;
    m_source = image;
    refreshPreviews();
}

void BlurredBackgroundsView::setBackground(const BackgroundStyle &background)
{
    const auto *blurred = background.as<BackgroundStyle::Blurred>();
    // Only a blurred background rings a tile; any other style clears every ring.
    for (BlurThumbnail *thumbnail : std::as_const(m_thumbnails))
        thumbnail->setSelected(blurred && blurred->intensity == thumbnail->intensity());
}

void BlurredBackgroundsView::refreshPreviews()
{
    // Previews are made at twice the tile's size, sharp on a 2x screen.
    const QSize pixels = m_thumbnailSize * 2;
    for (BlurThumbnail *thumbnail : std::as_const(m_thumbnails))
        thumbnail->setPreview(m_source.isNull() ? QImage() : m_cache.preview(m_source, thumbnail->intensity(), pixels));
}

} // namespace framelark
