/*
 * Holds what the live preview shows. update() compares each new value with the stored one and
 * emits only the signals of the values that changed.
 */
#include "scroll/ScrollCaptureLivePreviewViewModel.h"

namespace framelark {

ScrollCaptureLivePreviewViewModel::ScrollCaptureLivePreviewViewModel(double captureWidth, QObject *parent)
    : QObject(parent)
    , m_captureWidth(captureWidth)
{ }

void ScrollCaptureLivePreviewViewModel::update(const QImage &image, double progress, double totalHeight)
{
    // Compared by cache key: a copy sharing the same pixels emits nothing, while a separately made
    // picture with equal pixels counts as new.
    if (image.cacheKey() != m_previewImage.cacheKey()) {
        m_previewImage = image;
        emit previewImageChanged();
    }
    // An exact comparison: any difference in the double notifies.
    if (progress != m_scrollProgress) {
        m_scrollProgress = progress;
        emit scrollProgressChanged();
    }
    if (totalHeight != m_totalHeight) {
        m_totalHeight = totalHeight;
        emit totalHeightChanged();
    }
}

} // namespace framelark
