/*
 * Paints a round colour swatch as a button. The constructor fixes its size and makes it reachable
 * by keyboard. The setters repaint only on a real change. paintEvent layers the fill, the
 * selection ring, the outline and the focus ring.
 */
#include "settings/ColorCircleButton.h"

#include "settings/ButtonFocus.h"
#include "settings/PageStyle.h"

#include <QPainter>

namespace framelark {

ColorCircleButton::ColorCircleButton(const Color &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(color.hexString());
    ButtonFocus::makeReachable(this);
}

void ColorCircleButton::setColor(const Color &color)
{
    if (m_color == color)
        return;
    m_color = color;
    setAccessibleName(color.hexString());
    update();
}

void ColorCircleButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void ColorCircleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box matches the fixed 28 px size, and the fill is inset 1 px. The outline is inset half
    // a pixel so its 1 px pen lands on whole pixels, and radius 14 makes the focus ring a circle.
    const QRectF box(0, 0, 28, 28);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color.toQColor());
    p.drawEllipse(box.adjusted(1, 1, -1, -1));
    p.setBrush(Qt::NoBrush);
    if (m_selected) {
        p.setPen(QPen(Color::selectionAccent().toQColor(), 2));
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    }
    p.setPen(QPen(PageStyle::secondaryFill(palette(), 0.2), 1));
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    ButtonFocus::paintRing(p, *this, box, 14);
}

} // namespace framelark
