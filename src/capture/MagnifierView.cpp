/*
 * Paints a loupe: an enlarged block of a captured display picture under a pixel grid and
 * crosshair, over a strip with the sampled colour and the pointer's coordinates. The zoom and
 * pointer setters repaint only on a change, while the picture setter always repaints. paintEvent
 * derives everything from these three values through samplePixel(), sampleWindow(),
 * colorHexAtCursor() and swatchColor(). The static placement() and sampleWindow() keep the
 * geometry computable without a widget. updatePosition() and showAsWindow() place and shape the
 * widget itself.
 */
#include "capture/MagnifierView.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace framelark {

namespace {
// Used by the mask in showAsWindow() and by the clip and border in paintEvent(), so the window's
// shape and its painting agree.
constexpr double cornerRadius = 8.0;

QFont monospaced(double pixelSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The pixel size is truncated to a whole pixel, so 10.9 becomes 10.
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(weight);
    return font;
}

// Draws `text` with the bottom of its line box at `bottom`.
void drawTextAbove(QPainter &painter, double x, double bottom, const QString &text)
{
    const QFontMetricsF metrics(painter.font());
    // Text is drawn on its baseline, so lifting it by the descent puts the bottom of the line box
    // at `bottom`.
    painter.drawText(QPointF(x, bottom - metrics.descent()), text);
}
} // namespace

MagnifierView::MagnifierView(QWidget *parent)
    : QWidget(parent)
{
    // The loupe sits beside the pointer and takes neither clicks nor focus, so input still reaches
    // the selector under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A fixed size of the loupe square plus the strip below it: 120 by 160 logical pixels.
    resize(static_cast<int>(loupeSize), static_cast<int>(loupeSize + stripHeight));
    // The shadow falls on a parent widget when the loupe is a child; showAsWindow() removes it.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(8);
    setGraphicsEffect(shadow);
}

void MagnifierView::showAsWindow()
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
        | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The effect is removed and the window is masked to the same rounded outline paintEvent clips
    // to, so the corners outside it are not part of the window.
    setGraphicsEffect(nullptr);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, loupeSize, loupeSize + stripHeight), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    show();
    raise();
}

void MagnifierView::setZoomLevel(double zoom)
{
    // `!(zoom >= 1)` also rejects NaN. A zoom below 1 is ignored and the previous level stays.
    if (zoom == m_zoomLevel || !(zoom >= 1))
        return;
    m_zoomLevel = zoom;
    update();
}

void MagnifierView::setSourceImage(QImage image)
{
    m_sourceImage = std::move(image);
    update();
}

void MagnifierView::setCursorPosition(QPointF position)
{
    if (position == m_cursorPosition)
        return;
    m_cursorPosition = position;
    update();
}

QPointF MagnifierView::placement(QPointF pointer, const QRectF &bounds, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    // Example: pointer (100, 50), size 120×160, bounds (0, 0, 800, 600). x is 130 and fits. y is
    // 50−30−160 = −140, above the top, so y becomes 80. Neither clamp applies, which gives (130,
    // 80).
    double x = pointer.x() + 30;
    if (bounds.right() < x + w)
        x = pointer.x() - 30 - w;
    // Above the pointer; below it when the top edge would be passed.
    double y = pointer.y() - 30 - h;
    if (y < bounds.top())
        y = pointer.y() + 30;
    // These clamps run after the side switch, so a loupe that fits on neither side is pinned 10
    // pixels in from the left or bottom edge; the right and top edges are not checked again.
    if (x < bounds.left())
        x = bounds.left() + 10;
    if (y + h > bounds.bottom())
        y = bounds.bottom() - 10 - h;
    return {x, y};
}

void MagnifierView::updatePosition(QPointF pointer, const QRectF &bounds, QPoint overlayOrigin)
{
    const QPointF origin = placement(pointer, bounds, size());
    move(overlayOrigin + QPoint(static_cast<int>(std::floor(origin.x())), static_cast<int>(std::floor(origin.y()))));
}

QPoint MagnifierView::samplePixel() const
{
    // Maps the logical pointer to a native pixel; with ratio 2, (10.3, 4.7) gives (20, 9). Without
    // a picture the ratio is 1.
    const double ratio = m_sourceImage.isNull() ? 1.0 : m_sourceImage.devicePixelRatio();
    return {static_cast<int>(std::floor(m_cursorPosition.x() * ratio)),
        static_cast<int>(std::floor(m_cursorPosition.y() * ratio))};
}

QRect MagnifierView::sampleWindow(QPoint pixel, QSize imageSize, double zoomLevel)
{
    // The block is n pixels wide and starts half a zoom before the pixel. Zoom 6 at pixel (10, 10)
    // gives (7, 7, 6, 6), so the pixel is the cell right of and below the middle. At the left or
    // top edge the start clamps to 0, and at the right or bottom edge the block is cut short.
    const int n = static_cast<int>(zoomLevel);
    const int half = static_cast<int>(zoomLevel * 0.5);
    const int x0 = std::max(0, pixel.x() - half);
    const int y0 = std::max(0, pixel.y() - half);
    const int width = std::min(imageSize.width() - x0, n);
    const int height = std::min(imageSize.height() - y0, n);
    // The block is empty once its start is at or past the picture's right or bottom edge.
    if (width < 1 || height < 1)
        return {};
    return {x0, y0, width, height};
}

QRect MagnifierView::sampleWindow() const
{
    if (m_sourceImage.isNull())
        return {};
    return sampleWindow(samplePixel(), m_sourceImage.size(), m_zoomLevel);
}

std::optional<QString> MagnifierView::colorHexAtCursor() const
{
    if (m_sourceImage.isNull())
        return std::nullopt;
    const QPoint p = samplePixel();
    // valid() rejects a sample pixel off the picture, such as a pointer at a negative position.
    if (!m_sourceImage.valid(p))
        return std::nullopt;
    const QColor color = m_sourceImage.pixelColor(p);
    // Each channel becomes two zero-padded hex digits, upper-cased, so red 10, green 255, blue 0
    // gives "#0AFF00".
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QColor> MagnifierView::swatchColor(const QString &hex)
{
    // Strips leading and trailing '#', then requires exactly six characters. "#ff8800" gives (255,
    // 136, 0), while "12zz56" reads only "12", value 18, giving (0, 0, 18).
    QString digits = hex;
    while (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('#')))
        digits.chop(1);
    if (digits.size() != 6)
        return std::nullopt;
    // Reading stops at the first character that is no hex digit; what was read
    // before it counts.
    unsigned value = 0;
    for (const QChar c : digits) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0)
            break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return QColor(
        static_cast<int>((value >> 16) & 255), static_cast<int>((value >> 8) & 255), static_cast<int>(value & 255));
}

QString MagnifierView::coordinateText() const
{
    // Truncates toward zero, so −3.7 shows as −3 and 3.7 as 3.
    const auto whole = [](double v) { return QString::number(static_cast<long long>(std::trunc(v))); };
    return QStringLiteral("(") + whole(m_cursorPosition.x()) + QStringLiteral(", ") + whole(m_cursorPosition.y())
        + QStringLiteral(")");
}

void MagnifierView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(0, 0, loupeSize, loupeSize + stripHeight);
    QPainterPath outline;
    outline.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setClipPath(outline);

    painter.fillRect(bounds, QColor(0, 0, 0, 230));

    const QRectF loupe(0, 0, loupeSize, loupeSize);
    const QRect window = sampleWindow();
    if (!window.isEmpty()) {
        // Resetting the copy's device pixel ratio makes drawImage stretch the block's raw pixels
        // over the whole loupe; with smoothing off, each source pixel becomes a hard-edged cell.
        QImage block = m_sourceImage.copy(window);
        block.setDevicePixelRatio(1);
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawImage(loupe, block);
        painter.restore();
    }

    const int n = static_cast<int>(m_zoomLevel);
    // Cells are loupeSize/zoom wide, 20 at zoom 6, which gives seven lines each way including both
    // edges.
    const double cell = loupeSize / m_zoomLevel;
    painter.setPen(QPen(QColor(255, 255, 255, 77), pixelGridLineWidth));
    for (int i = 0; i <= n; ++i) {
        painter.drawLine(QPointF(cell * i, 0), QPointF(cell * i, loupeSize));
        painter.drawLine(QPointF(0, cell * i), QPointF(loupeSize, cell * i));
    }

    // The crosshair marks the cell of the pixel under the pointer: the one
    // right of and below the middle, or nearer the edge where the sample
    // window meets the picture's top or left edge.
    QPointF centre(loupeSize / 2 + cell / 2, loupeSize / 2 + cell / 2);
    if (!window.isEmpty()) {
        const QPoint pixel = samplePixel();
        // The crosshair follows the pixel's place in the block: at zoom 6, pixel (1, 1) gives
        // window (0, 0, 6, 6) and centre (30, 30). Without a block it stays at the default (70,
        // 70).
        centre = QPointF((pixel.x() - window.x() + 0.5) * cell, (pixel.y() - window.y() + 0.5) * cell);
    }
    // The wider black pass goes first and the white one over it, so the crosshair shows on light
    // and dark pixels alike; it reaches 4 pixels past half a cell.
    const double reach = cell * 0.5 + 4;
    for (const auto &[color, width] :
        {std::pair {QColor(Qt::black), 2.5}, std::pair {QColor(Qt::white), crosshairSize}}) {
        painter.setPen(QPen(color, width));
        painter.drawLine(centre - QPointF(reach, 0), centre + QPointF(reach, 0));
        painter.drawLine(centre - QPointF(0, reach), centre + QPointF(0, reach));
    }

    const QRectF strip(0, loupeSize, loupeSize, stripHeight);
    painter.fillRect(strip, QColor(0, 0, 0, 204));
    // Off the picture the text reads "#000000" and the swatch is black.
    const QString hex = colorHexAtCursor().value_or(QStringLiteral("#000000"));
    if (const auto swatch = swatchColor(hex)) {
        const QRectF square(8, strip.top() + 8, 24, 24);
        painter.fillRect(square, *swatch);
        painter.setPen(QPen(QColor(255, 255, 255, 128), crosshairSize));
        painter.drawRect(square);
    }
    painter.setPen(Qt::white);
    painter.setFont(monospaced(11, QFont::Medium));
    // The hex line sits 20 pixels and the coordinates 6 pixels above the strip's bottom, both
    // right of the 24-pixel swatch.
    drawTextAbove(painter, 40, strip.bottom() - 20, hex);
    painter.setPen(QColor(255, 255, 255, 179));
    painter.setFont(monospaced(10, QFont::Normal));
    drawTextAbove(painter, 40, strip.bottom() - 6, coordinateText());

    // Clipping is turned off so the border, inset by half a pixel, is drawn whole over the clipped
    // content.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 255, 255, 204), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
}

} // namespace framelark
