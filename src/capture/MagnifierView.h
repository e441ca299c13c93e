#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace framelark {

// The loupe shown beside the pointer while Ctrl is held on the region
// selector: the pixels around the pointer enlarged on a grid with a centre
// crosshair, the colour under the pointer as a swatch and hex text, and the
// pointer's coordinates. It samples one picture of the display taken when the
// selection opened and takes no input.
class MagnifierView : public QWidget
{
    Q_OBJECT

public:
    static constexpr double loupeSize = 120.0;
    static constexpr double stripHeight = 40.0;
    static constexpr double pixelGridLineWidth = 0.5;
    static constexpr double crosshairSize = 1.5;

    explicit MagnifierView(QWidget *parent = nullptr);

    // Shows the loupe as a window of its own over the overlay, shaped to its
    // rounded outline (without a compositor nothing shows through a window,
    // and a shadow has nothing to fall on).
    void showAsWindow();

    double zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(double zoom);

    // The display's picture in native pixels, devicePixelRatio set; the
    // overlay covers the whole display, so its coordinates map onto it.
    const QImage &sourceImage() const { return m_sourceImage; }
    void setSourceImage(QImage image);

    // The pointer in the overlay's logical coordinates.
    QPointF cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(QPointF position);

    // Places the loupe 30 pixels to the right of and above the pointer,
    // switching sides near the right and top edges of `bounds`, and 10 pixels
    // inside the left or bottom edge when it would pass them. The pointer and
    // bounds are the overlay's; `overlayOrigin` is the overlay's top-left in
    // the loupe's parent (the desktop for a loupe of its own).
    void updatePosition(QPointF pointer, const QRectF &bounds, QPoint overlayOrigin);
    static QPointF placement(QPointF pointer, const QRectF &bounds, QSizeF size);

    // The native pixel under the pointer.
    QPoint samplePixel() const;
    // The block of source pixels the loupe shows; empty when there is none.
    QRect sampleWindow() const;
    static QRect sampleWindow(QPoint pixel, QSize imageSize, double zoomLevel);

    // "#RRGGBB" of the pixel under the pointer; none off the picture.
    std::optional<QString> colorHexAtCursor() const;
    static std::optional<QColor> swatchColor(const QString &hex);
    // "(x, y)" of the pointer, in whole logical pixels.
    QString coordinateText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_zoomLevel = 6.0;
    QImage m_sourceImage;
    QPointF m_cursorPosition;
};

} // namespace framelark
