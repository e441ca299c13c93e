/*
 * Draws the overlays' pictograms from paths and strokes scaled to the given box, and builds the
 * picker's cursor from the camera glyph. Each drawing function saves and restores the painter, so
 * the caller's pen, brush and hints are kept.
 */
#include "core/OverlayGlyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace framelark::OverlayGlyphs {

void drawCamera(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = box.width();
    const double h = box.height();
    // Body, with the viewfinder hump on top and the lens cut out.
    const QRectF body(box.left(), box.top() + h * 0.25, w, h * 0.65);
    QPainterPath shape;
    shape.addRoundedRect(body, w * 0.14, w * 0.14);
    // The hump spans the middle 40% of the width and overlaps the body's top, from 10% to 35% of
    // the height.
    shape.addRoundedRect(QRectF(box.left() + w * 0.3, box.top() + h * 0.1, w * 0.4, h * 0.25), w * 0.06, w * 0.06);
    // Winding fill and simplified() merge the two overlapping rectangles into one outline; with
    // odd-even filling, their overlap would be a hole.
    shape.setFillRule(Qt::WindingFill);
    QPainterPath lens;
    const QPointF centre = body.center();
    lens.addEllipse(centre, w * 0.22, w * 0.22);
    // Cutting out a disc of 0.22 width and adding back one of 0.13 leaves the lens as a solid dot
    // inside a clear ring.
    QPainterPath glyph = shape.simplified().subtracted(lens);
    glyph.addEllipse(centre, w * 0.13, w * 0.13);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(glyph);
    painter.restore();
}

void drawTimer(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is at least 1.2 pixels so that a small box still shows lines; at 20 wide it is
    // 2.2.
    const double stroke = std::max(1.2, box.width() * 0.11);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // A half-stroke inset keeps the line inside the box, and the dial is lowered by 8% of the
    // height to make room for the bar across the top.
    const QRectF dial = box.adjusted(stroke / 2, stroke / 2 + box.height() * 0.08, -stroke / 2, -stroke / 2);
    painter.drawEllipse(dial);
    const QPointF centre = dial.center();
    painter.drawLine(centre, centre - QPointF(0, dial.height() * 0.3));
    painter.drawLine(centre, centre + QPointF(dial.width() * 0.22, 0));
    painter.drawLine(QPointF(centre.x() - box.width() * 0.12, box.top() + stroke / 2),
        QPointF(centre.x() + box.width() * 0.12, box.top() + stroke / 2));
    painter.restore();
}

void drawCross(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = std::max(1.2, box.width() * 0.13);
    painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF inner
        = box.adjusted(box.width() * 0.18, box.height() * 0.18, -box.width() * 0.18, -box.height() * 0.18);
    painter.drawLine(inner.topLeft(), inner.bottomRight());
    painter.drawLine(inner.topRight(), inner.bottomLeft());
    painter.restore();
}

QPainterPath viewfinderBrackets(const QRectF &box, double arm)
{
    const double l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    QPainterPath brackets;
    // Each corner begins with moveTo, so stroking leaves the four brackets unjoined.
    brackets.moveTo(l, t + arm);
    brackets.lineTo(l, t);
    brackets.lineTo(l + arm, t);
    brackets.moveTo(r - arm, t);
    brackets.lineTo(r, t);
    brackets.lineTo(r, t + arm);
    brackets.moveTo(r, b - arm);
    brackets.lineTo(r, b);
    brackets.lineTo(r - arm, b);
    brackets.moveTo(l + arm, b);
    brackets.lineTo(l, b);
    brackets.lineTo(l, b - arm);
    return brackets;
}

QCursor cameraCursor()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(0, 0, 32, 32));
    // The camera's 20 by 18 box starts at 6,7, which centres it on the disc at 16,16.
    drawCamera(painter, QRectF(6, 7, 20, 18), Qt::black);
    painter.end();
    return QCursor(picture, 16, 16);
}

} // namespace framelark::OverlayGlyphs
