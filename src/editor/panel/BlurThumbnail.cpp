/*
 * Paints one blur-strength tile: the preview scaled to cover a rounded rectangle, or a diagonal
 * two-colour gradient while the preview is null, then the accent outline when selected and the
 * focus ring last. The setters repaint only on a real change.
 */
#include "editor/panel/BlurThumbnail.h"

#include "core/Color.h"
#include "settings/ButtonFocus.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace framelark {

BlurThumbnail::BlurThumbnail(BlurIntensity intensity, QSize size, QWidget *parent)
    : QAbstractButton(parent)
    , m_intensity(intensity)
    , m_size(size)
{
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    // The accessible name is the intensity's raw value.
    setAccessibleName(rawValue(intensity));
    ButtonFocus::makeReachable(this);
}

void BlurThumbnail::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void BlurThumbnail::setPreview(const QImage &preview)
{
    // Compared by cache key, so handing the same image again causes no repaint.
    if (preview.cacheKey() == m_preview.cacheKey())
        return;
    m_preview = preview;
    update();
}

std::pair<QColor, QColor> BlurThumbnail::placeholderColors(BlurIntensity intensity)
{
    const auto hex = [](const char *text) { return Color::fromHex(QString::fromLatin1(text)).toQColor(); };
    switch (intensity) {
    case BlurIntensity::light:
        return {hex("1A1A1A"), hex("2A2A2A")};
    case BlurIntensity::medium:
        return {hex("1A1A1A"), hex("3A3A3A")};
    case BlurIntensity::heavy:
        return {hex("0A0A0A"), hex("2A2A2A")};
    }
    // Reached only by a value outside the three cases.
    return {Qt::black, Qt::black};
}

void BlurThumbnail::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The one-pixel inset keeps the 2 px selection outline, centred on the path, inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 6, 6);
    if (m_preview.isNull()) {
        const auto [from, to] = placeholderColors(m_intensity);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, from);
        fill.setColorAt(1, to);
        p.fillPath(shape, fill);
    } else {
        // Covers the box and centres the overflow: a 120x80 preview in a 58x38 box becomes
        // 58x38.67, its top 0.33 px above the box, cut off by the clip.
        const QSizeF scaled = QSizeF(m_preview.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
            scaled.width(), scaled.height());
        p.save();
        // save/restore confines the clip to the image, so the outline and ring are drawn whole.
        p.setClipPath(shape);
        p.drawImage(target, m_preview);
        p.restore();
    }
    if (m_selected) {
        p.setPen(QPen(Color::selectionAccent().toQColor(), 2));
        p.drawPath(shape);
    }
    // The ring follows the full rect with radius 7, just outside the tile's radius 6.
    ButtonFocus::paintRing(p, *this, QRectF(rect()), 7);
}

} // namespace framelark
