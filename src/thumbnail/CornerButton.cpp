/*
 * Paints the round corner button: a translucent white disc that brightens while the pointer is
 * over it or it is held down, with one white stroked glyph on top chosen by m_glyph. The enter and
 * leave handlers keep the hover flag, and setGlyph repaints only on a real change. Clicks, signals
 * and the down state come from QAbstractButton.
 */
#include "thumbnail/CornerButton.h"

#include <QPainter>
#include <QPainterPath>

namespace framelark {

CornerButton::CornerButton(Glyph glyph, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
{
    // The tooltip doubles as the accessible name, since the button shows no text.
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setFixedSize(22, 22);
    setCursor(Qt::PointingHandCursor);
    // NoFocus keeps the button from taking keyboard focus, by click or by Tab.
    setFocusPolicy(Qt::NoFocus);
}

void CornerButton::setGlyph(Glyph glyph)
{
    // Setting the glyph it already has skips the repaint.
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    update();
}

void CornerButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    // The base handler still runs, so QAbstractButton keeps its own hover handling.
    QAbstractButton::enterEvent(event);
}

void CornerButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CornerButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Alpha 89 of 255 (about 35 %) while hovered or pressed, otherwise 51 (20 %).
    p.setBrush(QColor(255, 255, 255, m_hovered || isDown() ? 89 : 51));
    p.drawEllipse(QRectF(rect()));

    // Glyphs drawn on a 22 x 22 grid centred on (11, 11).
    const QColor white(Qt::white);
    QPen pen(white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (m_glyph) {
    case Glyph::close:
        p.drawLine(QPointF(7.5, 7.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 7.5), QPointF(7.5, 14.5));
        break;
    case Glyph::pin:
    case Glyph::pinned: {
        // Pin and pinned share one shape, rotated 45 degrees about the centre, and only pinned
        // fills the head; restore undoes the transform and that brush.
        p.save();
        p.translate(11, 11);
        p.rotate(45);
        if (m_glyph == Glyph::pinned)
            p.setBrush(white);
        QPainterPath head;
        head.addRoundedRect(QRectF(-2.5, -6, 5, 5), 1, 1);
        p.drawPath(head);
        p.drawLine(QPointF(-4.5, -1), QPointF(4.5, -1));
        p.drawLine(QPointF(0, -1), QPointF(0, 6));
        p.restore();
        break;
    }
    case Glyph::pencil: {
        p.save();
        p.translate(11, 11);
        p.rotate(45);
        p.drawRect(QRectF(-1.8, -6.5, 3.6, 9.5));
        QPainterPath tip;
        tip.moveTo(-1.8, 3);
        tip.lineTo(0, 6.5);
        tip.lineTo(1.8, 3);
        p.drawPath(tip);
        p.restore();
        break;
    }
    case Glyph::shield: {
        QPainterPath shield;
        shield.moveTo(11, 5);
        shield.lineTo(16, 7);
        shield.cubicTo(16, 12, 14, 15.5, 11, 17);
        shield.cubicTo(8, 15.5, 6, 12, 6, 7);
        shield.closeSubpath();
        p.drawPath(shield);
        // The two small squares are filled without outline, set diagonally inside the shield.
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawRect(QRectF(8.5, 8, 2.5, 3));
        p.drawRect(QRectF(11, 11, 2.5, 3));
        break;
    }
    // An open-topped box with an upward arrow coming out of its gap.
    case Glyph::share: {
        QPainterPath box;
        box.moveTo(8.5, 10);
        box.lineTo(7, 10);
        box.lineTo(7, 16.5);
        box.lineTo(15, 16.5);
        box.lineTo(15, 10);
        box.lineTo(13.5, 10);
        p.drawPath(box);
        p.drawLine(QPointF(11, 5), QPointF(11, 13));
        p.drawLine(QPointF(8.5, 7.5), QPointF(11, 5));
        p.drawLine(QPointF(13.5, 7.5), QPointF(11, 5));
        break;
    }
    }
}

} // namespace framelark
