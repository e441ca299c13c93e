#pragma once

#include <QRectF>
#include <QWidget>

namespace framelark {

class ScrollCaptureLivePreviewViewModel;

// The live preview card: a header, the stitched picture fitted into a
// 200 x 400 area with a marker for the progress, and the picture's size. It
// only shows; it takes no input.
class ScrollCaptureLivePreviewView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 200;
    static constexpr int areaHeight = 400;
    static constexpr int headerHeight = 40;
    static constexpr int footerHeight = 40;
    static constexpr int markerHeight = 60;

    explicit ScrollCaptureLivePreviewView(ScrollCaptureLivePreviewViewModel &viewModel, QWidget *parent = nullptr);

    ScrollCaptureLivePreviewViewModel &viewModel() const { return m_viewModel; }

    // The preview area, the picture fitted in it and the marker, in the
    // view's coordinates.
    QRectF previewArea() const;
    QRectF imageRect() const;
    QRectF markerRect() const;
    // The footer's size text, for example "800 × 2400".
    QString sizeText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ScrollCaptureLivePreviewViewModel &m_viewModel;
};

} // namespace framelark
