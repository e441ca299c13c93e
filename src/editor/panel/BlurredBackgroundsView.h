#pragma once

#include "editor/model/BackgroundStyle.h"

#include <QImage>
#include <QList>
#include <QWidget>

namespace framelark {

class BlurPreviewCache;
class BlurThumbnail;

// The "Blurred" section: the screenshot itself, blurred, as the background.
// One preview per strength (light, medium, heavy), the current one ringed;
// a click reports the blurred background of that strength. The previews
// come from `cache`, made on its worker.
class BlurredBackgroundsView : public QWidget
{
    Q_OBJECT
public:
    explicit BlurredBackgroundsView(BlurPreviewCache &cache, QSize thumbnailSize = {60, 40}, QWidget *parent = nullptr);

    void setSourceImage(const QImage &image);
    const QImage &sourceImage() const { return m_source; }
    void setBackground(const BackgroundStyle &background);
    const QList<BlurThumbnail *> &thumbnails() const { return m_thumbnails; }

signals:
    void backgroundChosen(const framelark::BackgroundStyle &background);

private:
    void refreshPreviews();

    QSize m_thumbnailSize;
    QImage m_source;
    BlurPreviewCache &m_cache;
    QList<BlurThumbnail *> m_thumbnails;
};

} // namespace framelark
