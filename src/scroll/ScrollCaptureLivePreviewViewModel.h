#pragma once

#include <QImage>
#include <QObject>

namespace framelark {

// What the live preview card shows: the stitched picture so far (a small
// copy), how far the capture has come, and the picture's size.
class ScrollCaptureLivePreviewViewModel : public QObject
{
    Q_OBJECT
public:
    // `captureWidth`: the region's width in logical pixels.
    explicit ScrollCaptureLivePreviewViewModel(double captureWidth, QObject *parent = nullptr);

    // Null until the first frame tick.
    QImage previewImage() const { return m_previewImage; }
    // 0 to 1, against the estimated height of the content.
    double scrollProgress() const { return m_scrollProgress; }
    double captureWidth() const { return m_captureWidth; }
    // The stitched height in logical pixels.
    double totalHeight() const { return m_totalHeight; }

    // Each value notifies only when it changed; pictures are the same when
    // they share their pixels.
    void update(const QImage &image, double progress, double totalHeight);

signals:
    void previewImageChanged();
    void scrollProgressChanged();
    void totalHeightChanged();

private:
    QImage m_previewImage;
    double m_scrollProgress = 0;
    double m_captureWidth;
    double m_totalHeight = 0;
};

} // namespace framelark
